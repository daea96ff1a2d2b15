// The period the Statistics screen counts: a week, a month or all time, as a
// range [start, end) and the label under the title.
import { addDays, format, type Locale } from "date-fns";
import { dateLocale } from "../../i18n/language";
import type { Event } from "../../model/records";
import { dayStartAfter, eventsSpan } from "../../model/statistics";
import { periodTitle, stepPeriod, weekRange } from "../period/periodFunctions";

export type StatsPeriodKind = "week" | "month" | "all";

export interface StatsRange {
  readonly start: Date;
  /** Excluded. */
  readonly end: Date;
  readonly label: string;
}

/** How far past the start of today all time reaches at least. */
const ALL_TIME_AHEAD_DAYS = 28;

/** From the day of the earliest event to the last one-off end, series end or four weeks ahead, whichever is latest. */
export function allTimeRange(events: readonly Event[], now: Date, locale: Locale = dateLocale): StatsRange {
  const span = eventsSpan(events);
  const first = Number.isFinite(span.from) ? new Date(span.from) : now;
  const start = dayStartAfter(first, 0);
  const end = new Date(
    Math.max(dayStartAfter(now, ALL_TIME_AHEAD_DAYS).getTime(), Number.isFinite(span.to) ? span.to : 0),
  );
  // The last day is the one holding the range's last moment.
  const last = new Date(end.getTime() - 1);
  const label = `${format(start, "d MMM yyyy", { locale })} – ${format(last, "d MMM yyyy", { locale })}`;
  return { start, end, label };
}

export function weekOrMonthRange(
  kind: "week" | "month",
  cursor: Date,
  weekStart: number,
  locale: Locale = dateLocale,
): StatsRange {
  if (kind === "week") {
    const { start } = weekRange(cursor, weekStart);
    return { start, end: addDays(start, 7), label: periodTitle("week", cursor, weekStart, locale) };
  }
  const start = new Date(cursor.getFullYear(), cursor.getMonth(), 1);
  return {
    start,
    end: new Date(cursor.getFullYear(), cursor.getMonth() + 1, 1),
    label: periodTitle("month", cursor, weekStart, locale),
  };
}

/** The cursor one week or one calendar month on (a day the month lacks becomes its last day). */
export function stepStatsCursor(kind: "week" | "month", cursor: Date, count: number): Date {
  return stepPeriod(kind, cursor, count);
}
