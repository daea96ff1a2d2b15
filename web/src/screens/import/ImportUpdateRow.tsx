import { format } from "date-fns";
import { ArrowRight } from "lucide-react";
import { dateLocale, uiText } from "../../i18n/language";
import { formatTimeRange, parseDateTime } from "../../model/dates";
import type { Event } from "../../model/records";
import type { ImportUpdate } from "../../io/classify";

function when(event: Event, timeFormat: string): { date: string; times: string } {
  const start = parseDateTime(event.start);
  const end = parseDateTime(event.end);
  if (Number.isNaN(start.getTime()) || Number.isNaN(end.getTime())) return { date: event.start, times: "" };
  return {
    date: format(start, "dd.MM, EEEEEE", { locale: dateLocale }),
    times: event.allDay ? uiText.today.allDay : formatTimeRange(start, end, timeFormat),
  };
}

/** The new title, the stored time struck through, and what it becomes. */
export function ImportUpdateRow({ update, timeFormat }: { update: ImportUpdate; timeFormat: string }) {
  const before = when(update.before, timeFormat);
  const after = when(update.after, timeFormat);
  const place = update.after.location;
  return (
    <li data-update-row="" className="flex flex-wrap items-baseline gap-x-3 gap-y-1 py-1.5 text-[13px]">
      <span className="min-w-0 truncate font-medium">{update.after.title}</span>
      <span className="font-mono text-[12px] text-muted line-through">
        {before.date} {before.times}
      </span>
      <ArrowRight size={13} className="self-center text-muted" aria-hidden="true" />
      <span className="font-mono text-[12px]">
        {after.date !== before.date && `${after.date} `}
        {after.times}
      </span>
      {place !== "" && place !== update.before.location && <span className="truncate text-muted">{place}</span>}
    </li>
  );
}
