import { MapPin, Repeat } from "lucide-react";
import { memo, type MouseEvent } from "react";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import { uiText } from "../../i18n/language";
import { formatTimeRange } from "../../model/dates";
import type { Occurrence } from "../../model/records";
import { isRecurring } from "../../model/recurrence";
import { uiStore } from "../../ui/uiStore";
import { DoneCheckbox } from "../period/DoneCheckbox";
import { isDone, sameOccurrence, summaryLine } from "../period/occurrenceState";
import { TagChips } from "../period/TagChips";

export interface AgendaRowProps {
  occ: Occurrence;
  color: string;
  timeFormat: string;
  ended: boolean;
  selected: boolean;
}

/** Ctrl+click, or any click while something is selected, selects; any other click opens the editor. */
function onRowClick(e: MouseEvent, occ: Occurrence): void {
  const ui = uiStore.getState();
  if (e.ctrlKey || e.metaKey || ui.selection.length > 0) ui.toggleSelect(occ);
  else openOccurrenceEditor(occ.event, occ.date);
}

/** One occurrence of the agenda; its right-click menu belongs to the list around it. */
export const AgendaRow = memo(function AgendaRow({ occ, color, timeFormat, ended, selected }: AgendaRowProps) {
  const done = isDone(occ);
  const summary = summaryLine(occ);
  const location = occ.event.location;
  return (
    <div
      role="button"
      tabIndex={0}
      aria-pressed={selected}
      data-occurrence={occ.key}
      className={`relative flex cursor-default items-center gap-4 px-4 py-3 transition-colors duration-150 ${selected ? "bg-lavender/15" : "hover:bg-hover"}`}
      style={{ opacity: ended && !done ? 0.5 : 1 }}
      onClick={(e) => onRowClick(e, occ)}
      onKeyDown={(e) => {
        if (e.key === "Enter") openOccurrenceEditor(occ.event, occ.date);
      }}
    >
      {selected && <span className="absolute inset-y-0 left-0 w-[3px] bg-lavender" aria-hidden="true" />}
      <DoneCheckbox occ={occ} />
      <span className="w-[112px] shrink-0 font-mono text-[12.5px] tabular-nums text-muted">
        {occ.event.allDay ? uiText.today.allDay : formatTimeRange(occ.start, occ.end, timeFormat)}
      </span>
      <span className="h-8 w-1 shrink-0 rounded-full" style={{ backgroundColor: color }} />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className={`flex items-center gap-1.5 text-[14px] ${done ? "text-muted" : ""}`}>
          <span className="truncate">{occ.event.title}</span>
          {isRecurring(occ.event) && <Repeat size={12} className="shrink-0 text-muted" aria-hidden="true" />}
        </span>
        {(location !== "" || summary !== "") && (
          <span className="flex min-w-0 items-center gap-3 text-[12px]">
            {location !== "" && (
              <span className="flex min-w-0 items-center gap-1 text-muted">
                <MapPin size={11} className="shrink-0" aria-hidden="true" />
                <span className="truncate">{location}</span>
              </span>
            )}
            {summary !== "" && <span className="truncate text-mint-fg">✎ {summary}</span>}
          </span>
        )}
      </div>
      <TagChips tags={occ.event.tags} />
    </div>
  );
}, sameRow);

function sameRow(a: AgendaRowProps, b: AgendaRowProps): boolean {
  return (
    sameOccurrence(a.occ, b.occ) &&
    a.color === b.color &&
    a.timeFormat === b.timeFormat &&
    a.ended === b.ended &&
    a.selected === b.selected
  );
}
