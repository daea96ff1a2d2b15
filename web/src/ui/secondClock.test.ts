// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createSecondClock, drawWithClock } from "./secondClock";

afterEach(() => {
  vi.useRealTimers();
  setVisibility("visible");
});

function setVisibility(state: DocumentVisibilityState): void {
  Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
}

describe("createSecondClock", () => {
  it("ticks for its readers on the whole seconds, and stops when the last one leaves", () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const clock = createSecondClock();
    const seen: number[] = [];
    const off1 = clock.subscribe(() => seen.push(clock.now()));
    const off2 = clock.subscribe(() => undefined);
    vi.advanceTimersByTime(2500);
    expect(seen).toEqual([1_001_000, 1_002_000]);
    off1();
    vi.advanceTimersByTime(1000);
    expect(seen).toHaveLength(2);
    expect(vi.getTimerCount()).toBe(1);
    off2();
    expect(vi.getTimerCount()).toBe(0);
    // A reader coming half-way through a second is ticked at its end, not a second later.
    clock.subscribe(() => seen.push(clock.now()));
    vi.advanceTimersByTime(500);
    expect(seen.at(-1)).toBe(1_004_000);
  });

  it("reads the current whole second afresh, not the last tick's", () => {
    vi.useFakeTimers({ now: 1_000_400 });
    const clock = createSecondClock();
    clock.subscribe(() => undefined);
    expect(clock.now()).toBe(1_000_000);
    vi.setSystemTime(1_002_700);
    expect(clock.now()).toBe(1_002_000);
  });

  it("serves its hidden-running readers with the same one timer, and them alone while hidden", () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const clock = createSecondClock();
    const seen: string[] = [];
    clock.subscribe(() => seen.push(`draw ${clock.now()}`));
    const off = clock.subscribe(() => seen.push(`run ${clock.now()}`), { whileHidden: true });
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(1000);
    setVisibility("hidden");
    vi.advanceTimersByTime(1000);
    expect(seen).toEqual(["run 1001000", "draw 1001000", "run 1002000"]);
    expect(vi.getTimerCount()).toBe(1);
    off();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("rests while the page is hidden and ticks at once with the moment when shown again", () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const clock = createSecondClock();
    const seen: number[] = [];
    clock.subscribe(() => seen.push(clock.now()));
    vi.advanceTimersByTime(1000);
    setVisibility("hidden");
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(60_000);
    expect(seen).toEqual([1_001_000]);
    setVisibility("visible");
    expect(seen).toEqual([1_001_000, 1_061_000]);
    vi.advanceTimersByTime(1000);
    expect(seen.at(-1)).toBe(1_062_000);
    // A reader who comes while hidden starts nothing either.
    setVisibility("hidden");
    createSecondClock().subscribe(() => seen.push(-1));
    vi.advanceTimersByTime(5000);
    expect(seen).not.toContain(-1);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("drawWithClock", () => {
  it("draws at once, then only the ticks that change what it draws, and stops when ended", () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const clock = createSecondClock();
    const drawn: number[] = [];
    // Ten-second steps: nine ticks of ten change nothing.
    const end = drawWithClock(
      clock,
      (ms) => Math.floor(ms / 10_000),
      (v) => drawn.push(v),
    );
    expect(drawn).toEqual([100]);
    vi.advanceTimersByTime(25_000);
    expect(drawn).toEqual([100, 101, 102]);
    end();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(10_000);
    expect(drawn).toEqual([100, 101, 102]);
  });
});
