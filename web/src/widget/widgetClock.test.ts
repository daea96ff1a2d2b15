import { afterEach, describe, expect, it, vi } from "vitest";
import { createSecondClock, MINUTE_MS } from "./widgetClock";

afterEach(() => vi.useRealTimers());

describe("createSecondClock", () => {
  it("ticks on whole seconds for its readers with the moment of the tick, and stops when the last one leaves", () => {
    vi.useFakeTimers({ now: 1_000_300 });
    const clock = createSecondClock();
    const seen: number[] = [];
    const off1 = clock.subscribe(() => seen.push(clock.now()));
    const off2 = clock.subscribe(() => undefined);
    vi.advanceTimersByTime(2000);
    expect(seen).toEqual([1_001_000, 1_002_000]);
    off1();
    vi.advanceTimersByTime(1000);
    expect(seen).toHaveLength(2);
    expect(vi.getTimerCount()).toBe(1);
    off2();
    expect(vi.getTimerCount()).toBe(0);
    // Back after a pause: a fresh moment at once, then whole seconds again.
    vi.advanceTimersByTime(5000);
    clock.subscribe(() => seen.push(clock.now()));
    vi.advanceTimersByTime(1000);
    expect(seen.slice(2)).toEqual([1_008_300, 1_009_000]);
  });

  it("wakes only on whole minutes while no reader needs seconds, and on seconds while one does", () => {
    vi.useFakeTimers({ now: 59 * MINUTE_MS + 20_500 });
    const clock = createSecondClock();
    const minutes: number[] = [];
    clock.subscribe(() => minutes.push(clock.now()), MINUTE_MS);
    vi.advanceTimersByTime(2 * MINUTE_MS - 20_500);
    expect(minutes).toEqual([60 * MINUTE_MS, 61 * MINUTE_MS]);

    // A countdown shown 10.5 s into the minute: a fresh moment at once, every whole second after.
    vi.setSystemTime(61 * MINUTE_MS + 10_500);
    const seconds: number[] = [];
    const off = clock.subscribe(() => seconds.push(clock.now()));
    vi.advanceTimersByTime(0);
    expect(seconds).toEqual([61 * MINUTE_MS + 10_500]);
    vi.advanceTimersByTime(49_500);
    expect(seconds).toHaveLength(1 + 50);
    expect(seconds.at(-1)).toBe(62 * MINUTE_MS);
    // The minute's change reaches the minute reader on the second it happens.
    expect(minutes.at(-1)).toBe(62 * MINUTE_MS);

    // The countdown gone: the next wake is the next whole minute.
    vi.advanceTimersByTime(400);
    off();
    const wakes = minutes.length;
    vi.advanceTimersByTime(MINUTE_MS - 401);
    expect(minutes).toHaveLength(wakes);
    vi.advanceTimersByTime(1);
    expect(minutes.at(-1)).toBe(63 * MINUTE_MS);
  });
});
