// Which occurrences overlap a time range: the drag flow's overlap warning and
// the event editor's live notice both ask this.
import { expandEvents } from "../model/expansion";
import type { Event, Occurrence } from "../model/records";

function dayStartOf(moment: Date): Date {
  return new Date(moment.getFullYear(), moment.getMonth(), moment.getDate());
}

function nextDayStartOf(moment: Date): Date {
  return new Date(moment.getFullYear(), moment.getMonth(), moment.getDate() + 1);
}

/**
 * Occurrences of timed events (all-day ones never conflict) that overlap
 * [start, end) strictly: ranges that only touch do not conflict, and a
 * zero-length occurrence conflicts only when it lies inside the range.
 */
export function findConflicts(
  events: readonly Event[],
  start: Date,
  end: Date,
  excludeId?: string | null,
): Occurrence[] {
  const s = start.getTime();
  const e = end.getTime();
  if (Number.isNaN(s) || Number.isNaN(e) || !(e > s)) return [];
  const candidates = events.filter((ev) => ev.allDay !== true && ev.id !== excludeId);
  if (candidates.length === 0) return [];
  return expandEvents(candidates, dayStartOf(start), nextDayStartOf(end)).filter(
    (o) => o.start.getTime() < e && s < o.end.getTime(),
  );
}
