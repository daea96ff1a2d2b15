// The agenda's window of days from the cursor and its grouping by day.
import { addDays, format, startOfDay, type Locale } from "date-fns";
import { dayStart, formatDate, localDayNumber } from "../../model/dates";
import type { Occurrence } from "../../model/records";
import { dateLocale } from "../../i18n/language";

/** Days the agenda starts with, and adds per press of its button. */
export const AGENDA_STEP_DAYS = 28;

export interface AgendaRange {
  readonly from: Date;
  /** Midnight after the last day. */
  readonly to: Date;
}

export function agendaRange(cursor: Date, lengthDays: number): AgendaRange {
  const from = startOfDay(cursor);
  return { from, to: addDays(from, lengthDays) };
}

export interface AgendaGroup {
  /** "yyyy-MM-dd". */
  readonly date: string;
  readonly items: Occurrence[];
}

/**
 * Groups by the day each occurrence starts, or the range's first day for one
 * that began before the range and runs into it; in order of first appearance.
 */
export function agendaGroups(occurrences: readonly Occurrence[], rangeStart: Date): AgendaGroup[] {
  const groups: AgendaGroup[] = [];
  const byDate = new Map<string, AgendaGroup>();
  const firstDay = formatDate(rangeStart);
  const fromMs = rangeStart.getTime();
  // The last day met, as [dayFrom, dayTo): occurrences come by start, so most need no date text made.
  let dayFrom = 0;
  let dayTo = 0;
  let group: AgendaGroup | undefined;
  for (const occ of occurrences) {
    const start = occ.start.getTime();
    if (group === undefined || start < dayFrom || start >= dayTo) {
      let date = firstDay;
      if (start < fromMs) {
        // Begun before the range: on its first day, whatever its own date is.
        [dayFrom, dayTo] = [Number.NEGATIVE_INFINITY, fromMs];
      } else {
        date = formatDate(occ.start);
        const day = localDayNumber(occ.start);
        [dayFrom, dayTo] = [dayStart(day).getTime(), dayStart(day + 1).getTime()];
      }
      group = byDate.get(date);
      if (!group) {
        group = { date, items: [] };
        byDate.set(date, group);
        groups.push(group);
      }
    }
    group.items.push(occ);
  }
  return groups;
}

/** "2 мар. – 29 мар. 2026": the first and the last day of the range. */
export function agendaSpanText(range: AgendaRange, locale: Locale = dateLocale): string {
  const last = addDays(range.to, -1);
  return `${format(range.from, "d MMM", { locale })} – ${format(last, "d MMM yyyy", { locale })}`;
}
