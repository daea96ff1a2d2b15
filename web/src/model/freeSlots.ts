// Free windows of a given length between the timed occurrences of events,
// inside daily working hours: the free-time dialog and the home card.
import { MINUTE_MS, localMoment } from "./dates";
import { expandEvent } from "./expansion";
import type { Event } from "./records";

/** Slot starts fall on quarter hours. */
export const freeSlotStepMin = 15;

const STEP_MS = freeSlotStepMin * MINUTE_MS;

export interface FreeSlotQuery {
  /** The search starts on this moment's day. */
  readonly from: Date;
  /** Calendar days searched, that day first. */
  readonly days: number;
  readonly durationMin: number;
  /** Working hours as minutes after midnight. */
  readonly dayStartMin: number;
  readonly dayEndMin: number;
  readonly skipWeekends: boolean;
  /** Nothing earlier than this is offered. */
  readonly now: Date;
}

export interface FreeSlot {
  readonly start: Date;
  /** `start` plus the asked duration. */
  readonly end: Date;
  /** Whole minutes from `start` to the next busy time or the end of the working hours. */
  readonly gapMinutes: number;
}

/** The next moment on a whole step since the epoch; the moment itself when it is on one. */
export function roundUpToStep(moment: Date): Date {
  return new Date(Math.ceil(moment.getTime() / STEP_MS) * STEP_MS);
}

/** Working hours in minutes: the settings' defaults 0 and 24 mean 09:00 to 19:00. */
export function workingHours(dayStartHour: number, dayEndHour: number): { dayStartMin: number; dayEndMin: number } {
  if (dayStartHour === 0 && dayEndHour === 24) return { dayStartMin: 9 * 60, dayEndMin: 19 * 60 };
  return { dayStartMin: dayStartHour * 60, dayEndMin: dayEndHour * 60 };
}

function validQuery(q: FreeSlotQuery): boolean {
  const numbers = [q.days, q.durationMin, q.dayStartMin, q.dayEndMin, q.from.getTime(), q.now.getTime()];
  // Hours whose start is not before their end hold no window on any day.
  return numbers.every(Number.isFinite) && q.dayStartMin < q.dayEndMin && q.days > 0;
}

/** One slot per free gap long enough for the duration, by day and time. */
export function findFreeSlots(events: readonly Event[], query: FreeSlotQuery): FreeSlot[] {
  if (!validQuery(query)) return [];
  const { from, durationMin, dayStartMin, dayEndMin, skipWeekends } = query;
  const days = Math.floor(query.days);
  const y = from.getFullYear();
  const mo = from.getMonth();
  const d0 = from.getDate();
  // Only the order by start matters here, not the screens' order by title.
  const rangeFrom = localMoment(y, mo, d0);
  const rangeTo = localMoment(y, mo, d0 + days + 1);
  const busy: { start: number; end: number }[] = [];
  for (const event of events) {
    if (event.allDay) continue;
    for (const o of expandEvent(event, rangeFrom, rangeTo))
      busy.push({ start: o.start.getTime(), end: o.end.getTime() });
  }
  busy.sort((a, b) => a.start - b.start);
  const nowMs = query.now.getTime();
  const slots: FreeSlot[] = [];

  const addGap = (gapStart: number, gapEnd: number): void => {
    const start = Math.ceil(gapStart / STEP_MS) * STEP_MS;
    const length = Math.round((gapEnd - start) / MINUTE_MS);
    if (length >= durationMin) {
      slots.push({ start: new Date(start), end: new Date(start + durationMin * MINUTE_MS), gapMinutes: length });
    }
  };

  for (let d = 0; d < days; d++) {
    const midnight = localMoment(y, mo, d0 + d);
    const weekday = midnight.getDay();
    if (skipWeekends && (weekday === 0 || weekday === 6)) continue;
    let windowStart = localMoment(y, mo, d0 + d, 0, dayStartMin).getTime();
    const windowEnd = localMoment(y, mo, d0 + d, 0, dayEndMin).getTime();
    if (nowMs > windowStart) windowStart = Math.ceil(nowMs / STEP_MS) * STEP_MS;
    if (windowStart >= windowEnd) continue;

    let cursor = windowStart;
    for (let i = 0; i < busy.length; i++) {
      const s = busy[i].start;
      if (s >= windowEnd) break;
      const e = busy[i].end;
      if (e <= windowStart) continue;
      if (s > cursor) addGap(cursor, s);
      if (e > cursor) cursor = e;
    }
    if (cursor < windowEnd) addGap(cursor, windowEnd);
  }
  return slots;
}
