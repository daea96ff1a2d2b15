import { memo, type SyntheticEvent } from "react";
import { uiText } from "../../i18n/language";
import { Tooltip } from "../../ui/kit/Tooltip";
import { uiStore } from "../../ui/uiStore";
import type { HiddenCounts } from "./weekLayout";

const counterClass =
  "absolute left-1/2 z-30 -translate-x-1/2 rounded-full border border-glass bg-raised px-2 py-0.5 text-[11px] text-muted shadow-pop hover:text-fg";

/** Occurrences of a day before and after the visible hours; either button opens that day. */
export const HiddenHoursCounter = memo(function HiddenHoursCounter({
  counts,
  day,
}: {
  counts: HiddenCounts;
  day: Date;
}) {
  const open = () => uiStore.getState().go("today", day);
  // The grid's own press starts a drag-to-create; these buttons are not part of the grid.
  const keep = (e: SyntheticEvent) => e.stopPropagation();
  return (
    <>
      {counts.before > 0 && (
        <Tooltip label={uiText.week.earlier}>
          <button
            type="button"
            className={`${counterClass} top-1`}
            onPointerDown={keep}
            onDoubleClick={keep}
            onClick={open}
          >
            ↑ {counts.before}
          </button>
        </Tooltip>
      )}
      {counts.after > 0 && (
        <Tooltip label={uiText.week.later} side="top">
          <button
            type="button"
            className={`${counterClass} bottom-1`}
            onPointerDown={keep}
            onDoubleClick={keep}
            onClick={open}
          >
            ↓ {counts.after}
          </button>
        </Tooltip>
      )}
    </>
  );
});
