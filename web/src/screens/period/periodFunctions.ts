// The calendar periods every calendar screen, the palette and the arrow keys
// step through: a day, a week, a month. All moments are local; steps move the
// calendar day and keep the wall-clock time.
import { addDays, addMonths, addWeeks, format, startOfDay, type Locale } from "date-fns";
import { dateLocale } from "../../i18n/language";

export type PeriodView = "today" | "week" | "month" | "agenda";

/** A week starts on Sunday (0) or Monday (1); any other stored value counts as Monday. */
export function normalWeekStart(weekStart: unknown): 0 | 1 {
  return weekStart === 0 ? 0 : 1;
}

/**
 * The moment moved by `count` periods of the view: weeks for the week and
 * agenda views, months for the month view (clamped to the last day of a
 * shorter month), days for every other view.
 */
export function stepPeriod(view: string, moment: Date, count: number): Date {
  if (view === "week" || view === "agenda") return addWeeks(moment, count);
  if (view === "month") return addMonths(moment, count);
  return addDays(moment, count);
}

export interface WeekRange {
  /** Midnight of the week's first day. */
  readonly start: Date;
  /** 23:59:59.999 of its seventh day. */
  readonly end: Date;
}

export function weekRange(moment: Date, weekStart: number): WeekRange {
  const first = normalWeekStart(weekStart);
  const day = startOfDay(moment);
  const start = addDays(day, -((day.getDay() - first + 7) % 7));
  // The next week's midnight minus one millisecond: right on a DST day too.
  const end = new Date(addDays(start, 7).getTime() - 1);
  return { start, end };
}

/** 42 midnights from the start of the week that holds the first of the moment's month. */
export function monthGrid(moment: Date, weekStart: number): Date[] {
  const first = new Date(moment.getFullYear(), moment.getMonth(), 1);
  const { start } = weekRange(first, weekStart);
  return Array.from({ length: 42 }, (_, i) => addDays(start, i));
}

/** The text with its first character in upper case. */
export function capitalizeFirst(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** Title of the period the view shows around the moment, in the UI date locale. */
export function periodTitle(view: string, moment: Date, weekStart: number, locale: Locale = dateLocale): string {
  const f = (m: Date, pattern: string) => format(m, pattern, { locale });
  if (view === "month") return capitalizeFirst(f(moment, "LLLL yyyy"));
  if (view === "week") {
    const { start, end } = weekRange(moment, weekStart);
    const sameYear = start.getFullYear() === end.getFullYear();
    if (sameYear && start.getMonth() === end.getMonth()) return `${f(start, "d")}–${f(end, "d MMMM yyyy")}`;
    if (sameYear) return `${f(start, "d MMM")} – ${f(end, "d MMM yyyy")}`;
    return `${f(start, "d MMM yyyy")} – ${f(end, "d MMM yyyy")}`;
  }
  return capitalizeFirst(f(moment, "EEEE, d MMMM"));
}

/** True when both moments fall on the same local calendar day. */
export function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}
