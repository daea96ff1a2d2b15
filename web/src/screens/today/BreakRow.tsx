import { Coffee } from "lucide-react";
import { memo } from "react";
import { uiText } from "../../i18n/language";
import { formatTimeRange } from "../../model/dates";
import type { BreakGap } from "../period/dayTimeline";

export interface BreakRowProps {
  gap: BreakGap;
  /** Minutes left while the break is in progress, else null. */
  leftNow: number | null;
  faded: boolean;
  timeFormat: string;
}

/** The free time before an occurrence of the day. */
export const BreakRow = memo(function BreakRow({ gap, leftNow, faded, timeFormat }: BreakRowProps) {
  const live = leftNow !== null;
  return (
    <div
      data-break={gap.beforeKey}
      className={`flex items-center gap-3 border-b border-dashed border-glass px-3 py-2 text-[12px] ${live ? "text-lavender-fg" : "text-muted"}`}
      style={{ opacity: faded ? 0.45 : 1 }}
    >
      <Coffee size={14} aria-hidden="true" />
      <span className="font-mono tabular-nums">{formatTimeRange(gap.start, gap.end, timeFormat)}</span>
      <span>{live ? uiText.today.breakNow(leftNow) : uiText.today.breakLabel(gap.minutes)}</span>
    </div>
  );
});
