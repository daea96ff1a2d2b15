// When an occurrence is reminded and what its reminder and the morning
// digest say. Pure: the clock, the store and the texts come in as arguments.
import type { Dictionary } from "../i18n/dictionary";
import { formatTime, formatTimeRange, MINUTE_MS } from "../model/dates";
import type { Event, Occurrence, Schedule } from "../model/records";
import { summarizeOccurrences } from "../model/statistics";
import type { ReminderExtras, ReminderLabels } from "../platform/notifications";

/** The scan looks this far past the largest lead, so nothing falls between two scans. */
export const LOOK_AHEAD_MIN = 2;
export const SCAN_PERIOD_MS = 15_000;
export const SNOOZE_MS = 300_000;
export const DIGEST_HOUR = 7;
export const DIGEST_PERIOD_MS = 300_000;
export const DIGEST_STORAGE_KEY = "trelvik.digest";

/** Minutes before the start; 0 or less: not reminded. */
export function reminderLead(event: Event, defaultLead: number): number {
  return event.remindMin ?? defaultLead;
}

export function maxReminderLead(events: readonly Event[], defaultLead: number): number {
  let max = defaultLead;
  for (const e of events) max = Math.max(max, e.remindMin ?? 0);
  return max;
}

/** Occurrences whose window [start − lead, start) holds now, in the order given. */
export function dueReminders(
  occurrences: readonly Occurrence[],
  now: number,
  defaultLead: number,
  notified: Pick<ReadonlySet<string>, "has">,
): Occurrence[] {
  return occurrences.filter((o) => {
    const lead = reminderLead(o.event, defaultLead);
    if (lead <= 0 || o.event.allDay || notified.has(o.key)) return false;
    const start = o.start.getTime();
    return start - lead * MINUTE_MS <= now && now < start;
  });
}

/** The arguments of one reminder for `notifyEvent`. */
export interface ReminderNotice {
  readonly title: string;
  readonly body: string;
  readonly eventId: string;
  readonly date: string;
  readonly labels: ReminderLabels;
  readonly extras: ReminderExtras;
}

export function reminderNotice(
  occurrence: Occurrence,
  schedule: Schedule | undefined,
  now: number,
  timeFormat: string,
  text: Dictionary["notify"],
): ReminderNotice {
  const { event, start, end } = occurrence;
  const m = Math.round((start.getTime() - now) / MINUTE_MS);
  const t = formatTime(start, timeFormat);
  const bodyAt = (place: string) => (m > 0 ? text.body(m, t, place) : text.started(t, place));
  const range = formatTimeRange(start, end, timeFormat);
  const firstNoteLine = event.note.trim().split(/\r?\n/)[0] ?? "";
  const details = [
    schedule && schedule.name !== "" ? `${schedule.name} · ${range}` : range,
    event.location,
    firstNoteLine,
  ].filter((d) => d !== "");
  return {
    title: text.title(event.title),
    body: bodyAt(event.location),
    eventId: event.id,
    date: occurrence.date,
    labels: { done: text.actionDone, snooze: text.actionSnooze, undo: text.undoDone, marked: text.markedDone },
    extras: {
      color: schedule?.color,
      icon: schedule?.icon,
      details,
      toastBody: bodyAt(""),
      toastLabels: { done: text.toastDone, snooze: text.toastSnooze },
    },
  };
}

/** Today's plan from today's occurrences (all-day ones included), or null for an empty day. */
export function digestNotice(
  today: readonly Occurrence[],
  now: number,
  timeFormat: string,
  text: Pick<Dictionary, "notify" | "summary">,
): { title: string; body: string } | null {
  if (today.length === 0) return null;
  const next = today.find((o) => !o.event.allDay && o.end.getTime() > now);
  const first = next ? `${formatTime(next.start, timeFormat)} — ${next.event.title}` : "";
  return {
    title: text.notify.digestTitle,
    body: text.notify.digestBody(text.summary(summarizeOccurrences(today)), first),
  };
}
