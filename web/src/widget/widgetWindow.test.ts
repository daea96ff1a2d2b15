import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeStorage } from "../i18n/testStorage";
import type { Monitor } from "../platform/bridge";
import { ontoMonitors, WIDGET_POS_STORAGE_KEY, WIDGET_USED_STORAGE_KEY, type WidgetPosition } from "./widgetModel";
import { coalescedReload, widgetReadySteps, type WidgetWindow } from "./widgetWindow";

const monitor = (x: number, y: number, width: number, height: number): Monitor => ({
  name: "",
  position: { x, y },
  size: { width, height },
  scaleFactor: 1,
});

function fakeWindow(monitors: Monitor[] = [monitor(0, 0, 1920, 1080)]) {
  const steps: string[] = [];
  let moved: ((p: WidgetPosition) => void) | null = null;
  const win: WidgetWindow = {
    setPosition: async (x, y) => steps.push(`move ${x},${y}`),
    show: async () => steps.push("show"),
    outerSize: async () => ({ width: 320, height: 150 }),
    availableMonitors: async () => monitors,
    onMoved: async (handler) => {
      moved = handler;
      return () => {
        moved = null;
      };
    },
  };
  return { win, steps, move: (p: WidgetPosition) => moved?.(p), subscribed: () => moved !== null };
}

describe("widgetReadySteps", () => {
  it("puts the window back where it was, marks the widget used, shows it when wanted and records moves", async () => {
    const w = fakeWindow();
    const storage = new FakeStorage({ [WIDGET_POS_STORAGE_KEY]: JSON.stringify({ x: 100, y: 200 }) });
    const asked: string[] = [];
    const stop = await widgetReadySteps({
      win: w.win,
      storage: () => storage as unknown as Storage,
      invoke: async (c) => (asked.push(c), true),
    });
    expect(w.steps).toEqual(["move 100,200", "show"]);
    expect(asked).toEqual(["widget_ready"]);
    expect(storage.items.get(WIDGET_USED_STORAGE_KEY)).toBe("1");
    w.move({ x: 640, y: 12 });
    expect(JSON.parse(storage.items.get(WIDGET_POS_STORAGE_KEY)!)).toEqual({ x: 640, y: 12 });
    stop();
    expect(w.subscribed()).toBe(false);
  });

  it.each([
    ["not wanted (prepared at start)", false, []],
    ["the question fails", "reject", []],
  ])("stays hidden when %s", async (_name, answer, steps) => {
    const w = fakeWindow();
    await widgetReadySteps({
      win: w.win,
      storage: () => new FakeStorage() as unknown as Storage,
      invoke: async () => {
        if (answer === "reject") throw new Error("no");
        return answer;
      },
    });
    expect(w.steps).toEqual(steps);
  });

  it("moves a saved place off every monitor onto the nearest before showing", async () => {
    const w = fakeWindow([monitor(0, 0, 1920, 1080)]);
    // Saved on a second monitor to the right, since unplugged.
    const storage = new FakeStorage({ [WIDGET_POS_STORAGE_KEY]: JSON.stringify({ x: 3500, y: 300 }) });
    await widgetReadySteps({ win: w.win, storage: () => storage as unknown as Storage, invoke: async () => true });
    expect(w.steps).toEqual(["move 1600,300", "show"]);
  });

  it("shows the window even when storage refuses", async () => {
    const w = fakeWindow();
    const storage = new FakeStorage();
    storage.refuseReads = true;
    storage.refuseWrites = true;
    await widgetReadySteps({ win: w.win, storage: () => storage as unknown as Storage, invoke: async () => true });
    expect(w.steps).toEqual(["show"]);
    expect(() => w.move({ x: 1, y: 2 })).not.toThrow();
  });
});

describe("ontoMonitors", () => {
  const size = { width: 320, height: 150 };
  const two = [
    { x: 0, y: 0, width: 1920, height: 1080 },
    { x: 1920, y: 0, width: 1280, height: 1024 },
  ];
  it.each([
    ["on the first monitor", { x: 100, y: 100 }, two, { x: 100, y: 100 }],
    ["on the second monitor", { x: 2000, y: 500 }, two, { x: 2000, y: 500 }],
    ["partly off the right edge", { x: 3100, y: 10 }, two, { x: 3100, y: 10 }],
    ["beyond the second monitor", { x: 4000, y: 50 }, two, { x: 2880, y: 50 }],
    ["below the first", { x: 300, y: 2000 }, two, { x: 300, y: 930 }],
    ["left of everything", { x: -900, y: -400 }, two, { x: 0, y: 0 }],
    ["no monitors known", { x: 9000, y: 9000 }, [], { x: 9000, y: 9000 }],
  ])("%s", (_name, pos, monitors, expected) => {
    expect(ontoMonitors(pos, size, monitors)).toEqual(expected);
  });
});

describe("coalescedReload", () => {
  afterEach(() => vi.useRealTimers());

  it("gathers a burst into one reload, and one more for what came while it ran", async () => {
    vi.useFakeTimers();
    let finish: () => void = () => undefined;
    const reload = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const r = coalescedReload(reload, 250);
    for (let i = 0; i < 40; i++) r.request();
    await vi.advanceTimersByTimeAsync(250);
    expect(reload).toHaveBeenCalledTimes(1);
    r.request();
    r.request();
    finish();
    await vi.advanceTimersByTimeAsync(250);
    expect(reload).toHaveBeenCalledTimes(2);
    finish();
    await vi.advanceTimersByTimeAsync(1000);
    expect(reload).toHaveBeenCalledTimes(2);
  });

  it("does nothing once cancelled", async () => {
    vi.useFakeTimers();
    const reload = vi.fn(async () => undefined);
    const r = coalescedReload(reload, 250);
    r.request();
    r.cancel();
    await vi.advanceTimersByTimeAsync(1000);
    expect(reload).not.toHaveBeenCalled();
  });
});
