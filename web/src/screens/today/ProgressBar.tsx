import { useClock, type SecondClock } from "../../widget/widgetClock";
import { elapsedShare } from "./todayModel";

/** A thin bar filled to a share between 0 and 1. */
export function ProgressBar({ share, color }: { share: number; color: string }) {
  const width = Math.min(1, Math.max(0, Number.isFinite(share) ? share : 0)) * 100;
  return (
    <div className="h-1.5 overflow-hidden rounded-full bg-glass" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(width)}>
      <div className="h-full rounded-full transition-[width] duration-500" style={{ width: `${width}%`, backgroundColor: color }} />
    </div>
  );
}

/** The bar of a span's elapsed share, following the clock on its own: the card around it changes only by the minute. */
export function SpanProgressBar({ clock, start, end, color }: { clock: SecondClock; start: Date; end: Date; color: string }) {
  const share = useClock(clock, (ms) => elapsedShare(start, end, new Date(ms)));
  return <ProgressBar share={share} color={color} />;
}
