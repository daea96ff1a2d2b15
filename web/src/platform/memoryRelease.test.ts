import { afterEach, describe, expect, it, vi } from "vitest";
import type { UiState } from "../ui/uiStore";
import { desktopPlatform } from "./desktopPlatform";
import { SETTLED_MS, startMemoryRelease } from "./memoryRelease";

function setUp() {
  const releaseMemory = vi.fn();
  let listener: ((s: UiState, p: UiState) => void) | null = null;
  const target = new EventTarget();
  const doc = {
    visibilityState: "visible" as DocumentVisibilityState,
    addEventListener: target.addEventListener.bind(target),
    removeEventListener: target.removeEventListener.bind(target),
  };
  const stop = startMemoryRelease({
    release: releaseMemory,
    subscribe: (l) => {
      listener = l;
      return () => (listener = null);
    },
    doc: doc as unknown as Document,
  });
  const state = (view: string, day: number, extra: Partial<UiState> = {}) =>
    ({ view, cursor: new Date(2026, 11, day), editor: null, ...extra }) as unknown as UiState;
  let last = state("week", 1);
  const move = (next: UiState) => {
    const previous = last;
    last = next;
    listener?.(next, previous);
  };
  const hide = () => {
    doc.visibilityState = "hidden";
    target.dispatchEvent(new Event("visibilitychange"));
  };
  return { releaseMemory, move, state, hide, stop };
}

afterEach(() => vi.useRealTimers());

describe("memory release", () => {
  it.each([
    ["another screen", "month", 1, 1],
    ["another period on the same screen", "week", 8, 1],
    ["the same screen and period (an editor opened)", "week", 1, 0],
  ])("%s: the release follows once settled, if at all", (_, view, day, releases) => {
    vi.useFakeTimers();
    const t = setUp();
    t.move(t.state(view, day, { editor: { kind: "new" } as never }));
    vi.advanceTimersByTime(SETTLED_MS - 1);
    expect(t.releaseMemory).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(t.releaseMemory).toHaveBeenCalledTimes(releases);
  });

  it("waits for the person to settle: quick switches give one release after the last", () => {
    vi.useFakeTimers();
    const t = setUp();
    for (const [i, view] of ["month", "agenda", "today", "stats"].entries()) {
      t.move(t.state(view, 1));
      vi.advanceTimersByTime(SETTLED_MS / 2 + i);
    }
    expect(t.releaseMemory).not.toHaveBeenCalled();
    vi.advanceTimersByTime(SETTLED_MS);
    expect(t.releaseMemory).toHaveBeenCalledTimes(1);
  });

  it("releases at once when the window is hidden, replacing a pending release", () => {
    vi.useFakeTimers();
    const t = setUp();
    t.move(t.state("month", 1));
    t.hide();
    expect(t.releaseMemory).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(SETTLED_MS * 2);
    expect(t.releaseMemory).toHaveBeenCalledTimes(1);
  });

  it("asks for nothing once stopped", () => {
    vi.useFakeTimers();
    const t = setUp();
    t.move(t.state("month", 1));
    t.stop();
    t.hide();
    vi.advanceTimersByTime(SETTLED_MS * 2);
    expect(t.releaseMemory).not.toHaveBeenCalled();
  });

  it.each([
    ["no shell", {}],
    ["a shell without the host's web extension", { __TRELVIK_IPC__: { label: "main" } }],
  ])("is harmless in a page with %s", (_, page) => {
    vi.stubGlobal("window", page);
    try {
      expect(() => desktopPlatform.releaseMemory()).not.toThrow();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("reaches the host's release where there is one", () => {
    const releaseMemory = vi.fn();
    vi.stubGlobal("window", { __TRELVIK_IPC__: { label: "main", releaseMemory } });
    try {
      desktopPlatform.releaseMemory();
      expect(releaseMemory).toHaveBeenCalledTimes(1);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
