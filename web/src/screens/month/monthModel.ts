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
 * own day. Each list begins with the day's first MAX_CHIPS in order: all-day
 * first, then by start, then in the order of the merged expansion (title,
 * then the event's place); the others follow in no set order, as a cell only
 * counts them. Built straight from the events' lists, and no list sorted
 * whole: a month's days hold a few dozen each, of which a cell shows three.
 */
export function monthDayLists(lists: readonly (readonly Occurrence[])[]): Map<string, Occurrence[]> {
  const days = new Map<string, Occurrence[]>();
  // By an occurrence's date (the day its start falls on), its day's list and the
  // midnight that ends that day: most occurrences end there, and that costs one look-up.
  const firstDays = new Map<string, FirstDay>();
  const byDay = new Map<number, Occurrence[]>();
  const listOf = (day: number) => {
    let list = byDay.get(day);
    if (list === undefined) {
      list = [];
      byDay.set(day, list);
      days.set(dateTextOfDay(day), list);
    }
    return list;
  };
  for (const list of lists) {
    for (const occ of list) {
      let first = firstDays.get(occ.date);
      if (first === undefined) {
        const day = localDayNumber(occ.start);
        first = { day, list: listOf(day), end: dayStart(day + 1).getTime() };
        firstDays.set(occ.date, first);
      }
      first.list.push(occ);
      const end = occ.end.getTime();
      if (end <= first.end) continue;
      for (let i = 1; i < GRID_DAYS && dayStart(first.day + i).getTime() < end; i++) listOf(first.day + i).push(occ);
    }
  }
  for (const list of days.values()) orderFront(list, MAX_CHIPS);
  return days;
}

interface FirstDay {
  readonly day: number;
  readonly list: Occurrence[];
  /** The midnight that ends the day, in milliseconds. */
  readonly end: number;
}

/**
 * Puts the list's first `count` in the day's order at its front, in that
 * order; equal entries keep the list's order. The others go after them.
 */
export function orderFront(list: Occurrence[], count: number): void {
  if (list.length <= count) {
    // The sort is stable: equal entries keep the list's order.
    if (list.length > 1) list.sort(dayOrder);
    return;
  }
  const front: Occurrence[] = [];
  const rest: Occurrence[] = [];
  for (const occ of list) {
    // Most entries come after the last of the front: one comparison each.
    if (front.length === count && dayOrder(occ, front[count - 1]) >= 0) {
      rest.push(occ);
      continue;
    }
    let at = front.length;
    while (at > 0 && dayOrder(occ, front[at - 1]) < 0) at--;
    front.splice(at, 0, occ);
    if (front.length > count) rest.push(front.pop() as Occurrence);
  }
  let k = 0;
  for (const occ of front) list[k++] = occ;
  for (const occ of rest) list[k++] = occ;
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
export function keepUnchangedLists(
  previous: ReadonlyMap<string, Occurrence[]>,
  next: Map<string, Occurrence[]>,
): Map<string, Occurrence[]> {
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
