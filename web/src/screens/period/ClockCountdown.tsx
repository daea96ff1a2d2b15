import { useCallback } from "react";
import { ClockText } from "../../ui/ClockText";
import type { SecondClock } from "../../ui/secondClock";
import { formatCountdown, secondsUntil } from "./dayTimeline";

/**
 * The time left to a moment, following a second clock on its own: the one
 * text that changes every second. While `hold` is on it keeps its text and
 * takes no ticks.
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
  const select = useCallback((ms: number) => formatCountdown(secondsUntil(to, ms)), [to]);
  return <ClockText data-countdown clock={clock} select={select} hold={hold} className={className} />;
}
