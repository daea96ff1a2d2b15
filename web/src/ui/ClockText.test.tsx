// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ClockCountdown } from "../screens/period/ClockCountdown";
import { createSecondClock } from "./secondClock";
import { render } from "./testRender";

afterEach(() => vi.useRealTimers());

describe("ClockText", () => {
  it("keeps its clipping box as wide as the text, so a longer countdown is not cut", () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const to = new Date(1_000_000 + 3_598_000);
    const clock = createSecondClock();
    const { container } = render(<ClockCountdown clock={clock} to={to} className="font-mono" />);
    const box = container.querySelector<HTMLElement>("[data-countdown]")!;
    expect(box.textContent).toBe("59:58");
    expect(box.style.width).toBe("5ch");
    expect(box.className).toContain("overflow-clip");

    const far = new Date(1_000_000 + 3_601_000);
    const again = render(<ClockCountdown clock={clock} to={far} className="font-mono" />);
    const long = again.container.querySelector<HTMLElement>("[data-countdown]")!;
    expect(long.textContent).toBe("1:00:01");
    expect(long.style.width).toBe("7ch");
    act(() => void vi.advanceTimersByTime(2000));
    expect(long.textContent).toBe("59:59");
    expect(long.style.width).toBe("5ch");
  });
});
