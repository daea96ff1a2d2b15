// Copying the one-off events of a week to the next week.
import { DAY_MS, parseDateTime, wallClockOf, wallClockText } from "../model/dates";
import type { Event, EventDraft } from "../model/records";
import { isRecurring } from "../model/recurrence";
import { dedupeKey } from "./dedupe";

export interface CopyWeekResult {
  readonly drafts: EventDraft[];
  /** Recurring events of the week that were left alone: they repeat anyway. */
  readonly skippedRecurring: number;
}

/** The same wall-clock time n calendar days later; an unreadable text stays as it is. */
function laterBy(text: string, days: number): string {
  const wall = wallClockOf(text);
  return Number.isNaN(wall) ? text : wallClockText(wall + days * DAY_MS);
}

export function draftFields(event: Event): EventDraft {
  const { id: _id, createdAt: _c, updatedAt: _u, ...fields } = event;
  return fields;
}

/**
 * Drafts for next week of the events of `scheduleIds` that start in the week
 * beginning at `weekStart`. A draft whose content key any event already has
 * is dropped, so copying the same week twice copies nothing the second time.
 */
export function copyWeekDrafts(
  events: readonly Event[],
  weekStart: Date,
  scheduleIds: ReadonlySet<string>,
): CopyWeekResult {
  const from = weekStart.getTime();
  const to = new Date(
    weekStart.getFullYear(),
    weekStart.getMonth(),
    weekStart.getDate() + 7,
    weekStart.getHours(),
    weekStart.getMinutes(),
  ).getTime();
  const known = new Set(events.map(dedupeKey));
  const drafts: EventDraft[] = [];
  let skippedRecurring = 0;
  for (const event of events) {
    if (!scheduleIds.has(event.scheduleId)) continue;
    const start = parseDateTime(event.start).getTime();
    if (!(start >= from && start < to)) continue;
    if (isRecurring(event)) {
      skippedRecurring++;
      continue;
    }
    const draft: EventDraft = {
      ...draftFields(event),
      start: laterBy(event.start, 7),
      end: laterBy(event.end, 7),
      done: [],
      summaries: {},
      sourceKey: null,
    };
    if (!known.has(dedupeKey(draft))) drafts.push(draft);
  }
  return { drafts, skippedRecurring };
}
