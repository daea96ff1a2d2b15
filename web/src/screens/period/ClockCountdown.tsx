import { useLayoutEffect, useRef } from "react";
import { drawWithClock, type SecondClock } from "../../ui/secondClock";
import { formatCountdown, secondsUntil } from "./dayTimeline";

/**
 * The time left to a moment, following a second clock on its own: the one
 * text that changes every second, set on its span without a render. While
 * `hold` is on it keeps its text and takes no ticks.
 */
export function ClockCountdown({
  clock,
  to,
  hold = false,
  className,
}: {
  clock: SecondClock;
  to: Date;
  hold?: boolean;
  className: string;
}) {
  const span = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const el = span.current;
    if (!el) return;
    const select = (ms: number) => formatCountdown(secondsUntil(to, ms));
    const draw = (text: string) => {
      el.textContent = text;
    };
    if (!hold) return drawWithClock(clock, select, draw);
    draw(select(clock.now()));
  }, [clock, to, hold]);
  return <span ref={span} data-countdown className={className} />;
}
