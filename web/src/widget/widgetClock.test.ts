import { afterEach, describe, expect, it, vi } from "vitest";
import { createSecondClock } from "./widgetClock";

afterEach(() => vi.useRealTimers());

describe("createSecondClock", () => {
  it("ticks for its readers with the moment of the tick, and stops when the last one leaves", () => {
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
    clock.subscribe(() => seen.push(clock.now()));
    vi.advanceTimersByTime(1000);
    expect(seen.at(-1)).toBe(1_004_500);
  });
});
