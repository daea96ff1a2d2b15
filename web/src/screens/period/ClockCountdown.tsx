import { useClock, type SecondClock } from "../../ui/secondClock";
import { formatCountdown, secondsUntil } from "./dayTimeline";

/**
 * The time left to a moment, following a second clock on its own: the one
 * text that changes every second, so a tick re-renders this span alone.
 * While `hold` is on it keeps its text and takes no ticks.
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
  const text = useClock(clock, (ms) => formatCountdown(secondsUntil(to, ms)), hold);
  return (
    <span data-countdown className={className}>
      {text}
    </span>
  );
}
