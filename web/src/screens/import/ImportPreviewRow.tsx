import { format } from "date-fns";
import { dateLocale, uiText } from "../../i18n/language";
import { formatTime, parseDateTime } from "../../model/dates";
import type { EventDraft } from "../../model/records";
import { joinClassNames } from "../../ui/classNames";

export interface ImportPreviewRowProps {
  draft: EventDraft;
  timeFormat: string;
  /** A duplicate, shown struck through. */
  duplicate?: boolean;
}

/** Date, times, title, a series mark and the place of one draft. */
export function ImportPreviewRow({ draft, timeFormat, duplicate = false }: ImportPreviewRowProps) {
  const start = parseDateTime(draft.start);
  const end = parseDateTime(draft.end);
  const valid = !Number.isNaN(start.getTime()) && !Number.isNaN(end.getTime());
  const times =
    draft.allDay || !valid ? uiText.today.allDay : `${formatTime(start, timeFormat)}–${formatTime(end, timeFormat)}`;
  return (
    <li
      data-preview-row={duplicate ? "duplicate" : "fresh"}
      className={joinClassNames("flex items-baseline gap-3 py-1.5 text-[13px]", duplicate && "text-muted line-through")}
    >
      <span className="w-[150px] shrink-0 font-mono text-[12px] text-muted">
        {valid ? format(start, "dd.MM.yyyy, EEEEEE", { locale: dateLocale }) : draft.start}
      </span>
      <span className="w-[110px] shrink-0 font-mono text-[12px]">{times}</span>
      <span className="min-w-0 flex-1 truncate">
        {draft.title}
        {draft.recurrence.kind !== "none" && <span className="ml-1.5 text-lavender-fg">↻</span>}
      </span>
      {draft.location !== "" && <span className="max-w-[35%] truncate text-muted">{draft.location}</span>}
    </li>
  );
}
