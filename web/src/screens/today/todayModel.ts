// What the day screen derives from its occurrences and the current time.
// Pure, so the one-second clock only re-runs these cheap lookups.
import { addDays, format, type Locale } from "date-fns";
import type { Dictionary } from "../../i18n/dictionary";
import { dateLocale, uiText } from "../../i18n/language";
import { formatDate } from "../../model/dates";
import type { Occurrence } from "../../model/records";
import { summarizeOccurrences } from "../../model/statistics";
import type { BreakGap } from "../period/dayTimeline";
import { isDone } from "../period/occurrenceState";
import { capitalizeFirst } from "../period/periodFunctions";

const MINUTE_MS = 60_000;

/** Rows of the tomorrow preview before "+ n". */
export const TOMORROW_ROWS = 8;
/** How far the search for the next occurrence after a free day reaches, in days after the day. */
export const FOLLOWING_DAYS = 60;

export function splitDay(occurrences: readonly Occurrence[]): { allDay: Occurrence[]; timed: Occurrence[] } {
  const allDay: Occurrence[] = [];
  const timed: Occurrence[] = [];
  for (const o of occurrences) (o.event.allDay ? allDay : timed).push(o);
  return { allDay, timed };
}

/** Timed occurrences running at the moment: started at or before it, ending after it. */
export function currentOccurrences(timed: readonly Occurrence[], now: Date): Occurrence[] {
  const t = now.getTime();
  return timed.filter((o) => o.start.getTime() <= t && o.end.getTime() > t);
}

/** The first timed occurrence that starts after the moment. */
export function nextOccurrenceAfter(timed: readonly Occurrence[], now: Date): Occurrence | null {
  const t = now.getTime();
  return timed.find((o) => o.start.getTime() > t) ?? null;
}

export function breakInProgress(breaks: readonly BreakGap[], now: Date): BreakGap | null {
  const t = now.getTime();
  return breaks.find((b) => b.start.getTime() <= t && b.end.getTime() > t) ?? null;
}

/** Elapsed share of a span at the moment, 0 to 1; a zero-length span counts as complete. */
export function elapsedShare(start: Date, end: Date, now: Date): number {
  const length = end.getTime() - start.getTime();
  if (length <= 0) return 1;
  return Math.min(1, Math.max(0, (now.getTime() - start.getTime()) / length));
}

/** Minutes to the end, rounded up. */
export function minutesLeft(end: Date, now: Date): number {
  return Math.max(0, Math.ceil((end.getTime() - now.getTime()) / MINUTE_MS));
}

/** A done row is at 70 %; on today a row that is over is faded to 45 %. */
export function rowOpacity(occ: Occurrence, now: Date, isToday: boolean): number {
  if (isDone(occ)) return 0.7;
  return isToday && occ.end.getTime() <= now.getTime() ? 0.45 : 1;
}

export interface TodayHeader {
  readonly title: string;
  readonly subtitle: string;
}

export function todayHeader(
  day: Date,
  isToday: boolean,
  occurrences: readonly Occurrence[],
  text: Dictionary = uiText,
  locale: Locale = dateLocale,
): TodayHeader {
  const title = isToday ? text.nav.today : capitalizeFirst(format(day, "EEEE", { locale }));
  const date = capitalizeFirst(format(day, isToday ? "EEEE, d MMMM" : "d MMMM yyyy", { locale }));
  const subtitle = occurrences.length > 0 ? `${date} · ${text.summary(summarizeOccurrences(occurrences), true)}` : date;
  return { title, subtitle };
}

/** Following occurrences that start on the day after `day`: the first rows and the number of the others. */
export function tomorrowRows(following: readonly Occurrence[], day: Date): { rows: Occurrence[]; more: number } {
  const tomorrow = formatDate(addDays(day, 1));
  const all = following.filter((o) => formatDate(o.start) === tomorrow);
  return { rows: all.slice(0, TOMORROW_ROWS), more: Math.max(0, all.length - TOMORROW_ROWS) };
}

/**
 * The first occurrence in the `FOLLOWING_DAYS` after `day` (null if none),
 * searched in widening spans: with thousands of series the whole span makes
 * tens of thousands of occurrences, and the next one is nearly always within a
 * day or a week. Any occurrence beyond a span starts at or after its end, so
 * the first one within a span is the first of all.
 */
export function firstFollowing(expand: (from: Date, to: Date) => readonly Occurrence[], day: Date): Occurrence | null {
  const from = addDays(day, 1);
  for (const days of [1, 7, FOLLOWING_DAYS]) {
    const found = expand(from, addDays(day, 1 + days));
    if (found.length > 0) return found[0];
  }
  return null;
}
