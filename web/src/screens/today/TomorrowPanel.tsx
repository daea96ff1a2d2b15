import { addDays, format } from "date-fns";
import { ChevronRight } from "lucide-react";
import { memo } from "react";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import { dateLocale, uiText } from "../../i18n/language";
import { formatTime } from "../../model/dates";
import type { Occurrence, Schedule } from "../../model/records";
import { uiStore } from "../../ui/uiStore";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import { tomorrowRows } from "./todayModel";

export interface TomorrowPanelProps {
  day: Date;
  following: readonly Occurrence[];
  schedules: ReadonlyMap<string, Schedule>;
  timeFormat: string;
}

/** A preview of the next day in the wide layout. */
export const TomorrowPanel = memo(function TomorrowPanel({
  day,
  following,
  schedules,
  timeFormat,
}: TomorrowPanelProps) {
  const tomorrow = addDays(day, 1);
  const { rows, more } = tomorrowRows(following, day);
  return (
    <section
      className="flex flex-col gap-1 rounded-2xl border border-glass bg-surface p-3"
      aria-label={uiText.today.tomorrow}
    >
      <button
        type="button"
        className="flex items-center gap-2 rounded-lg px-2 py-1.5 text-left text-[13px] hover:bg-hover"
        onClick={() => uiStore.getState().go("today", tomorrow)}
      >
        <span className="font-medium">{uiText.today.tomorrow}</span>
        <span className="text-muted">{format(tomorrow, "d MMM, EEEEEE", { locale: dateLocale })}</span>
        <ChevronRight size={14} className="ml-auto text-muted" />
      </button>
      {rows.length === 0 && <div className="px-2 py-2 text-[13px] text-muted">{uiText.today.tomorrowFree}</div>}
      {rows.map((o) => (
        <button
          key={o.key}
          type="button"
          className="flex items-center gap-2 rounded-lg px-2 py-1.5 text-left text-[13px] hover:bg-hover"
          onClick={() => openOccurrenceEditor(o.event, o.date)}
        >
          <span
            className="h-4 w-1 shrink-0 rounded-full"
            style={{ backgroundColor: schedules.get(o.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR }}
          />
          <span className="w-[72px] shrink-0 font-mono text-[12px] text-muted">
            {o.event.allDay ? uiText.today.allDay : formatTime(o.start, timeFormat)}
          </span>
          <span className="truncate">{o.event.title}</span>
        </button>
      ))}
      {more > 0 && <div className="px-2 py-1 text-[12px] text-muted">+ {more}</div>}
    </section>
  );
});
