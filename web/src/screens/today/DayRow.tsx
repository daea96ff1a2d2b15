import { Repeat } from "lucide-react";
import { memo, useState } from "react";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import { formatTime } from "../../model/dates";
import type { Occurrence, Schedule } from "../../model/records";
import { isRecurring } from "../../model/recurrence";
import { DoneCheckbox } from "../period/DoneCheckbox";
import { firstLine, summaryLine } from "../period/occurrenceState";
import { TagChips } from "../period/TagChips";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";

export interface DayRowProps {
  occ: Occurrence;
  /** Position in the list; staggers the entry animation. */
  index: number;
  /** Whether the row rises into place when it first appears (fixed then: a later change does not cut the animation short). */
  rise: boolean;
  schedule: Schedule | undefined;
  opacity: number;
  current: boolean;
  timeFormat: string;
}

/**
 * One timed occurrence of the day. Memoised: the screen re-renders every
 * second, a row only when what it shows changes. Its right-click menu is the
 * list's one shared menu (found by `data-occurrence`).
 */
/** The place and the note's first line. */
function detailsLine(occ: Occurrence): string {
  return [occ.event.location, firstLine(occ.event.note)].filter((t) => typeof t === "string" && t !== "").join(" · ");
}

/** Rows with the details line, the summary line, both or neither differ in height. */
export function dayRowShape(occ: Occurrence): string {
  return `row:${detailsLine(occ) !== "" ? 1 : 0}${summaryLine(occ) !== "" ? 1 : 0}`;
}

export const DayRow = memo(function DayRow({
  occ,
  index,
  rise: riseFirst,
  schedule,
  opacity,
  current,
  timeFormat,
}: DayRowProps) {
  const [rise] = useState(riseFirst);
  const color = schedule?.color ?? MISSING_SCHEDULE_COLOR;
  const details = detailsLine(occ);
  const summary = summaryLine(occ);
  const open = () => openOccurrenceEditor(occ.event, occ.date);
  return (
    <div
      role="button"
      tabIndex={0}
      data-occurrence={occ.key}
      className={`flex ${rise ? "animate-rise " : ""}cursor-default items-center gap-4 rounded-xl px-3 py-3 transition-[background-color,opacity] duration-150 hover:bg-hover`}
      style={{ opacity, animationDelay: rise ? `${Math.min(index, 8) * 20}ms` : undefined }}
      onClick={open}
      onKeyDown={(e) => {
        if (e.key === "Enter") open();
      }}
    >
      <DoneCheckbox occ={occ} />
      <div className="w-[104px] shrink-0 font-mono text-[13px] tabular-nums">
        {formatTime(occ.start, timeFormat)}
        <span className="text-muted"> – {formatTime(occ.end, timeFormat)}</span>
      </div>
      <span
        className="h-9 w-1 shrink-0 rounded-full"
        style={{ backgroundColor: color, boxShadow: current ? `0 0 12px 1px ${color}` : undefined }}
      />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <div className={`flex items-center gap-1.5 truncate text-[14px] ${current ? "font-medium" : ""}`}>
          <span className="truncate">{occ.event.title}</span>
          {isRecurring(occ.event) && <Repeat size={12} className="shrink-0 text-muted" aria-hidden="true" />}
        </div>
        {details !== "" && <div className="truncate text-[12px] text-muted">{details}</div>}
        {summary !== "" && <div className="truncate text-[12px] text-mint-fg">✎ {summary}</div>}
      </div>
      <TagChips tags={occ.event.tags} />
      <span className="flex max-w-[160px] shrink-0 items-center gap-1 truncate text-[12px] text-muted">
        <span>{schedule?.icon}</span>
        <span className="truncate">{schedule?.name}</span>
      </span>
    </div>
  );
});
