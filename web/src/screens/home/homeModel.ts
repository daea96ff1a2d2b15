// What the home screen shows, as plain functions of the data and the time.
// The lists change only at whole minutes (occurrences start and end on
// minutes), so the screen derives them once a minute and on data changes;
// the one-second clock only moves the countdowns.
import { addDays, startOfDay } from "date-fns";
import { uiText } from "../../i18n/language";
import type { Dictionary } from "../../i18n";
import { DAY_MS, MINUTE_MS, localDayNumber, parseDateTime, wallClockOf } from "../../model/dates";
import { expandEvent, overlapsRange } from "../../model/expansion";
import { findFreeSlots, workingHours, type FreeSlot } from "../../model/freeSlots";
import type { Event, Link, Note, Occurrence, Schedule, Settings } from "../../model/records";
import { readRule } from "../../model/recurrence";
import {
  dayStartAfter,
  eventsSpan,
  openSeriesHorizonDays,
  periodBreakdown,
  type PeriodBreakdown,
  type ScheduleProgress,
} from "../../model/statistics";

export const PLAN_ROWS = 6;
export const PLAN_DONE_ROWS = 4;
export const PROGRESS_ROWS = 4;
export const FREE_SLOTS = 4;
export const RECENT_NOTES = 4;
export const HOME_LINKS = 8;
export const NEXT_DAYS = 30;

/** `duration` of the seconds in whole minutes rounded up, at least one. */
export function formatMinutesLeft(seconds: number, text: Dictionary = uiText): string {
  return text.duration(Math.max(1, Math.ceil(seconds / 60)));
}

/** Share of the occurrence elapsed at now, 0 to 1; a zero-length one has none. */
export function elapsedShare(occ: Occurrence, now: Date): number {
  const length = occ.end.getTime() - occ.start.getTime();
  if (length <= 0) return 0;
  return Math.min(1, Math.max(0, (now.getTime() - occ.start.getTime()) / length));
}

export function minuteOf(now: Date): Date {
  return new Date(Math.floor(now.getTime() / MINUTE_MS) * MINUTE_MS);
}

export interface DayLists {
  readonly timed: readonly Occurrence[];
  readonly current: Occurrence | null;
  readonly next: Occurrence | null;
  /** Timed occurrences of today that have not ended. */
  readonly left: number;
  readonly planRows: readonly Occurrence[];
}

/**
 * Today at the minute: `today` are the occurrences overlapping today,
 * `later` those from the next midnight to 30 days after today's (both
 * ascending by start).
 */
export function dayLists(today: readonly Occurrence[], later: readonly Occurrence[], minute: Date): DayLists {
  const t = minute.getTime();
  const tomorrow = addDays(startOfDay(minute), 1).getTime();
  const timed = today.filter((o) => !o.event.allDay);
  const current = timed.find((o) => o.start.getTime() <= t && o.end.getTime() > t) ?? null;
  const next =
    timed.find((o) => o.start.getTime() > t) ??
    later.find((o) => !o.event.allDay && o.start.getTime() >= tomorrow) ??
    null;
  const ahead = timed.filter((o) => o.end.getTime() > t);
  return {
    timed,
    current,
    next,
    left: ahead.length,
    planRows: ahead.length > 0 ? ahead.slice(0, PLAN_ROWS) : timed.slice(-PLAN_DONE_ROWS),
  };
}

/**
 * The occurrences of [from, to) cut from those of a wider range [wideFrom,
 * wideTo) in their order, the same list an expansion of [from, to) gives;
 * null when the range is not inside the wider one. The home screen cuts its
 * days from the week it has expanded anyway, instead of expanding every
 * event again per day (some 40 ms per day at 10,000 events).
 */
export function occurrencesWithin(
  wide: readonly Occurrence[],
  wideFrom: Date,
  wideTo: Date,
  from: Date,
  to: Date,
): Occurrence[] | null {
  const fromMs = from.getTime();
  const toMs = to.getTime();
  if (!(fromMs >= wideFrom.getTime() && toMs <= wideTo.getTime())) return null;
  return wide.filter((o) => overlapsRange(o.start.getTime(), o.end.getTime(), fromMs, toMs));
}

/**
 * The occurrences after today in which the next timed one is found: growing
 * windows of 1, 7 and then all the days up to `horizon`, so the usual day
 * with something tomorrow expands one day of events, not thirty.
 */
export function laterOccurrences(
  expand: (from: Date, to: Date) => Occurrence[],
  tomorrow: Date,
  horizon: Date,
): Occurrence[] {
  for (const days of [1, 7]) {
    const to = addDays(tomorrow, days);
    if (to.getTime() >= horizon.getTime()) break;
    const found = expand(tomorrow, to);
    // Every later start is at or after `to`, so the first timed one here is the first of all.
    if (found.some((o) => !o.event.allDay && o.start.getTime() >= tomorrow.getTime())) return found;
  }
  return expand(tomorrow, horizon);
}

export interface WeekLists {
  readonly breakdown: PeriodBreakdown;
  /** Done share in whole percent. */
  readonly donePercent: number;
  /** Bar heights as shares of the bar area, one per day from the week's first. */
  readonly bars: readonly number[];
}

export function weekLists(occurrences: readonly Occurrence[], minute: Date, weekStart: number): WeekLists {
  const breakdown = periodBreakdown(occurrences, minute, weekStart);
  const all = breakdown.done + breakdown.missed + breakdown.upcoming;
  const top = Math.max(60, ...breakdown.byWeekday.map((d) => d.minutes));
  return {
    breakdown,
    donePercent: all === 0 ? 0 : Math.round((breakdown.done / all) * 100),
    bars: breakdown.byWeekday.map((d) => d.minutes / top),
  };
}

export interface ProgressRow {
  readonly schedule: Schedule;
  readonly progress: ScheduleProgress;
  readonly percent: number;
}

interface CachedProgress {
  readonly from: number;
  readonly to: number;
  readonly validFrom: number;
  /** The first end after `validFrom` of an occurrence: until then no occurrence changes from upcoming to missed. */
  readonly validUntil: number;
  readonly counts: ScheduleProgress;
}

// Progress per event record, so that a minute re-expands only the events one
// of whose occurrences ended in it; records are immutable, so identity is the key.
const progressCache = new WeakMap<Event, CachedProgress>();

function eventProgress(event: Event, from: number, to: number, nowMs: number): ScheduleProgress {
  const hit = progressCache.get(event);
  if (hit && hit.from === from && hit.to === to && nowMs >= hit.validFrom && nowMs < hit.validUntil) return hit.counts;
  const done = new Set(Array.isArray(event.done) ? event.done : []);
  const counts = { total: 0, done: 0, missed: 0, upcoming: 0 };
  let validUntil = Number.POSITIVE_INFINITY;
  for (const o of expandEvent(event, new Date(from), new Date(to + 1))) {
    counts.total += 1;
    const end = o.end.getTime();
    if (done.has(o.date)) counts.done += 1;
    else if (end <= nowMs) counts.missed += 1;
    else counts.upcoming += 1;
    if (end > nowMs && end < validUntil) validUntil = end;
  }
  progressCache.set(event, { from, to, validFrom: nowMs, validUntil, counts });
  return counts;
}

/**
 * `scheduleProgress` of the statistics, counted event by event over the same
 * window and remembered per event: the home screen asks it once a minute.
 */
export function cachedScheduleProgress(events: readonly Event[], now: Date): ScheduleProgress {
  const { from, open, to: lastEnd } = eventsSpan(events);
  let to = lastEnd;
  if (open) to = Math.max(to, dayStartAfter(now, openSeriesHorizonDays).getTime());
  const counts = { total: 0, done: 0, missed: 0, upcoming: 0 };
  if (!Number.isFinite(from) || !Number.isFinite(to) || Number.isNaN(now.getTime())) return counts;
  const nowMs = now.getTime();
  for (const event of events) {
    const c = eventProgress(event, from, to, nowMs);
    counts.total += c.total;
    counts.done += c.done;
    counts.missed += c.missed;
    counts.upcoming += c.upcoming;
  }
  return counts;
}

/** Visible schedules with anything to do, in store order, at most four. */
export function progressRows(schedules: readonly Schedule[], events: readonly Event[], minute: Date): ProgressRow[] {
  const bySchedule = new Map<string, Event[]>();
  for (const e of events) {
    const list = bySchedule.get(e.scheduleId);
    if (list) list.push(e);
    else bySchedule.set(e.scheduleId, [e]);
  }
  const rows: ProgressRow[] = [];
  for (const schedule of schedules) {
    if (!schedule.visible) continue;
    const progress = cachedScheduleProgress(bySchedule.get(schedule.id) ?? [], minute);
    if (progress.total === 0) continue;
    rows.push({ schedule, progress, percent: Math.round((progress.done / progress.total) * 100) });
    if (rows.length === PROGRESS_ROWS) break;
  }
  return rows;
}

/**
 * The events that can have an occurrence within the days from the day on: a
 * conservative cut (a day of room each side) that spares the minute's free-slot
 * search the thousands of past one-off events.
 */
export function eventsNear(events: readonly Event[], day: Date, days: number): Event[] {
  const first = localDayNumber(day);
  const fromMs = day.getTime() - DAY_MS;
  const toMs = day.getTime() + (days + 1) * DAY_MS;
  return events.filter((e) => {
    const rule = readRule(e.recurrence);
    if (rule.kind === "once") {
      const start = parseDateTime(e.start).getTime();
      const end = parseDateTime(e.end).getTime();
      return !(end < fromMs || start > toMs);
    }
    const length = wallClockOf(e.end) - wallClockOf(e.start);
    const spanDays = Number.isFinite(length) ? Math.ceil(Math.max(0, length) / DAY_MS) : 0;
    return rule.untilDay + spanDays + 1 >= first && parseDateTime(e.start).getTime() <= toMs;
  });
}

/** The first four hour-long free slots of the next three days, from the minute on. */
export function homeFreeSlots(
  visible: readonly Event[],
  settings: Pick<Settings, "dayStartHour" | "dayEndHour">,
  minute: Date,
): FreeSlot[] {
  return findFreeSlots(visible, {
    from: minute,
    now: minute,
    days: 3,
    durationMin: 60,
    ...workingHours(settings.dayStartHour, settings.dayEndHour),
    skipWeekends: false,
  }).slice(0, FREE_SLOTS);
}

/** The four notes edited last, newest first. */
export function recentNotes(notes: readonly Note[]): Note[] {
  return [...notes]
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0))
    .slice(0, RECENT_NOTES);
}

/** The first eight links by position, then creation. */
export function homeLinks(links: readonly Link[]): Link[] {
  return [...links]
    .sort((a, b) => a.position - b.position || (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0))
    .slice(0, HOME_LINKS);
}
