// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useLatch, useNow } from "./hooks";
import { cleanup, render } from "./testRender";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("useLatch", () => {
  function Latch({ flag, seen }: { flag: boolean; seen: boolean[] }) {
    seen.push(useLatch(flag));
    return null;
  }

  it("is false until the flag was true once, then true for good", () => {
    const seen: boolean[] = [];
    const { rerender } = render(<Latch flag={false} seen={seen} />);
    rerender(<Latch flag={false} seen={seen} />);
    expect(seen.every((v) => !v)).toBe(true);
    rerender(<Latch flag seen={seen} />);
    expect(seen.at(-1)).toBe(true);
    rerender(<Latch flag={false} seen={seen} />);
    rerender(<Latch flag={false} seen={seen} />);
    expect(seen.at(-1)).toBe(true);
    expect(seen.at(-2)).toBe(true);
  });

  it("starts true when the flag starts true", () => {
    const seen: boolean[] = [];
    render(<Latch flag seen={seen} />);
    expect(seen).not.toContain(false);
  });
});

describe("useNow", () => {
  function Clock({ interval, seen }: { interval?: number; seen: number[] }) {
    const now = useNow(interval);
    if (seen.at(-1) !== now.getTime()) seen.push(now.getTime());
    return null;
  }

  it.each([
    [undefined, 1000],
    [30_000, 30_000],
  ])("with interval %s renews the time every %i ms and stops on unmount", (interval, step) => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-04T09:00:00Z"));
    const start = Date.now();
    const seen: number[] = [];
    const { unmount } = render(<Clock interval={interval} seen={seen} />);
    expect(seen).toEqual([start]);
    act(() => vi.advanceTimersByTime(step - 1));
    expect(seen).toEqual([start]);
    act(() => vi.advanceTimersByTime(1));
    act(() => vi.advanceTimersByTime(step));
    expect(seen).toEqual([start, start + step, start + 2 * step]);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
