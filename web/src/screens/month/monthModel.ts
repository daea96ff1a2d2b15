// What the month grid shows in each cell, and where a dropped chip goes.
import { addDays, differenceInCalendarDays } from "date-fns";
import { dateTextOfDay, dayStart, localDayNumber, parseDate } from "../../model/dates";
import { compareTitles } from "../../model/expansion";
import type { Occurrence } from "../../model/records";

export const MAX_CHIPS = 3;
export const MONTH_DRAG_THRESHOLD_PX = 4;
const GRID_DAYS = 42;

/**
 * Occurrences by the "yyyy-MM-dd" of every day they touch, from each event's
 * own list (events in the list's order). An occurrence ending exactly at
 * midnight is not on the day that begins then; a zero-length one is on its
 * own day. Each list: all-day first, then by start, then in the order of the
 * merged expansion (title, then the event's place). Built straight from the
 * events' lists: a month's days hold a few dozen each, so sorting them costs
 * less than merging the whole month first.
 */
export function monthDayLists(lists: readonly (readonly Occurrence[])[]): Map<string, Occurrence[]> {
  const days = new Map<string, Occurrence[]>();
  // By day numbers, each day's list and midnight made once: most
  // occurrences end on their first day, and that costs two look-ups.
  const byDay = new Map<number, Occurrence[]>();
  const midnights = new Map<number, number>();
  const add = (day: number, occ: Occurrence) => {
    const list = byDay.get(day);
    if (list) return void list.push(occ);
    const fresh = [occ];
    byDay.set(day, fresh);
    days.set(dateTextOfDay(day), fresh);
  };
  const midnight = (day: number) => {
    let ms = midnights.get(day);
    if (ms === undefined) midnights.set(day, (ms = dayStart(day).getTime()));
    return ms;
  };
  for (const list of lists) {
    for (const occ of list) {
      const first = localDayNumber(occ.start);
      const end = occ.end.getTime();
      add(first, occ);
      for (let i = 1; i < GRID_DAYS && midnight(first + i) < end; i++) add(first + i, occ);
    }
  }
  // Added in the events' order, and the sort is stable: equal entries keep it.
  for (const list of days.values()) if (list.length > 1) list.sort(dayOrder);
  return days;
}

function dayOrder(a: Occurrence, b: Occurrence): number {
  return (
    Number(b.event.allDay) - Number(a.event.allDay) ||
    a.start.getTime() - b.start.getTime() ||
    (a.event === b.event ? 0 : compareTitles(a.event.title, b.event.title))
  );
}

/**
 * The new lists, each one that holds the very occurrences of the day's
 * previous list replaced by that previous list: the cells of unchanged days
 * then see the same list and are not drawn again.
 */
export function keepUnchangedLists(previous: ReadonlyMap<string, Occurrence[]>, next: Map<string, Occurrence[]>): Map<string, Occurrence[]> {
  for (const [key, list] of next) {
    const old = previous.get(key);
    if (old && old.length === list.length && old.every((o, i) => o === list[i])) next.set(key, old);
  }
  return next;
}

/** Up to three chips; with more, two and the number of the others. */
export function cellChips(list: readonly Occurrence[]): { chips: readonly Occurrence[]; more: number } {
  if (list.length > MAX_CHIPS) return { chips: list.slice(0, MAX_CHIPS - 1), more: list.length - (MAX_CHIPS - 1) };
  return { chips: list, more: 0 };
}

/**
 * The range a chip dropped on a day gives: start and end moved by the
 * calendar days from the occurrence's own date, same wall-clock times.
 * Null when there is no day or it is the occurrence's own date.
 */
export function dropRange(occ: Occurrence, day: string | null): { start: Date; end: Date } | null {
  if (day === null || day === occ.date) return null;
  const target = parseDate(day);
  const own = parseDate(occ.date);
  if (Number.isNaN(target.getTime()) || Number.isNaN(own.getTime())) return null;
  const delta = differenceInCalendarDays(target, own);
  return { start: addDays(occ.start, delta), end: addDays(occ.end, delta) };
}

/** The "yyyy-MM-dd" of the nearest enclosing element carrying `data-day`, or null. */
export function dayOfElement(el: Element | null): string | null {
  const cell = el?.closest<HTMLElement>("[data-day]");
  return cell?.dataset.day ?? null;
}
