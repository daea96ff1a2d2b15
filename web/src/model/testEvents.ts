// Small builders for the model's tests.

import { formatDateTime, parseDate, parseDateTime } from "./dates";
import { eventDraft, type Event, type Occurrence } from "./records";

export function makeEvent(fields: Partial<Event> = {}): Event {
  return {
    id: "e1",
    ...eventDraft({ scheduleId: "s1", title: "Event", start: "2026-03-02T10:00", end: "2026-03-02T11:00" }),
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...fields,
  };
}

/** A local moment from "yyyy-MM-ddTHH:mm" or "yyyy-MM-dd"; throws on a typo in a test. */
export function at(text: string): Date {
  const moment = text.length === 10 ? parseDate(text) : parseDateTime(text);
  if (Number.isNaN(moment.getTime())) throw new Error(`bad test moment ${text}`);
  return moment;
}

export function datesOf(occurrences: readonly Occurrence[]): string[] {
  return occurrences.map((o) => o.date);
}

/** Start and end of each occurrence as local date-time texts. */
export function spansOf(occurrences: readonly Occurrence[]): string[] {
  return occurrences.map((o) => `${formatDateTime(o.start)}/${formatDateTime(o.end)}`);
}
