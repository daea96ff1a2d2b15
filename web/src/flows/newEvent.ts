// What a new event starts with: its default time, its blank fields and the
// fields a template fills in.
import { formatDate, formatDateTime } from "../model/dates";
import { eventDraft, type EventDraft, type Schedule, type Template } from "../model/records";
import type { ViewId } from "../ui/uiStore";

/** Views whose cursor day is the day a new event goes to; elsewhere it is today. */
const CURSOR_VIEWS: ReadonlySet<ViewId> = new Set(["today", "week", "month"]);

const LATEST_START_MIN = 22 * 60;
const OTHER_DAY_START_MIN = 10 * 60;

function startOfDay(moment: Date): Date {
  return new Date(moment.getFullYear(), moment.getMonth(), moment.getDate());
}

function plusMinutes(day: Date, minutes: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 0, minutes);
}

/**
 * The default start: on today, the next full or half hour strictly after the
 * current minute, never later than 22:00; on any other day, 10:00.
 */
export function defaultNewEventStart(now: Date, view: ViewId, cursor: Date): Date {
  const base = startOfDay(CURSOR_VIEWS.has(view) ? cursor : now);
  if (formatDate(base) !== formatDate(now)) return plusMinutes(base, OTHER_DAY_START_MIN);
  const next = Math.ceil((now.getHours() * 60 + now.getMinutes() + 1) / 30) * 30;
  return plusMinutes(base, Math.min(next, LATEST_START_MIN));
}

/** The schedule a new event goes to: the first visible one, else the first, else none (''). */
export function defaultScheduleId(schedules: readonly Schedule[]): string {
  return (schedules.find((s) => s.visible) ?? schedules[0])?.id ?? "";
}

export function blankEventDraft(
  scheduleId: string,
  start: Date,
  end: Date,
  extras: Partial<EventDraft> = {},
): EventDraft {
  return eventDraft({ scheduleId, start: formatDateTime(start), end: formatDateTime(end), ...extras });
}

export type TemplateFields = Pick<
  EventDraft,
  "title" | "scheduleId" | "location" | "url" | "tags" | "note" | "remindMin"
>;

export function templateFields(template: Template, defaultSchedule: string): TemplateFields {
  return {
    title: template.title,
    scheduleId: template.scheduleId ?? defaultSchedule,
    location: template.location,
    url: template.url,
    tags: template.tags,
    note: template.note,
    remindMin: template.remindMin,
  };
}
