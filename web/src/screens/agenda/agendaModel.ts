// The agenda's window of days from the cursor and its grouping by day.
import { addDays, format, startOfDay, type Locale } from "date-fns";
import { formatDate } from "../../model/dates";
import { compareTitles } from "../../model/expansion";
import type { Event, Occurrence } from "../../model/records";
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
 * Each event's occurrences (events in the list's order) grouped by the day
 * each starts, or the range's first day for one that began before the range
 * and runs into it; days ascending. Within a day, the merged expansion's
 * order: by start, then title, then the event's place. Built per day, and
 * titles compared only where starts tie: a busy agenda's days may hold
 * thousands that start together, so the titles met in ties are ranked once.
 */
export function agendaGroups(
  events: readonly Event[],
  lists: readonly (readonly Occurrence[])[],
  rangeStart: Date,
): AgendaGroup[] {
  const fromMs = rangeStart.getTime();
  const firstDay = formatDate(rangeStart);
  // Per day, per start: the occurrences in the order added, which is the events' order.
  const days = new Map<string, Map<number, Occurrence[]>>();
  for (const list of lists) {
    for (const occ of list) {
      const start = occ.start.getTime();
      const date = start < fromMs ? firstDay : occ.date;
      let day = days.get(date);
      if (!day) days.set(date, (day = new Map()));
      const same = day.get(start);
      if (same) same.push(occ);
      else day.set(start, [occ]);
    }
  }
  const tied = new Set<string>();
  for (const day of days.values())
    for (const same of day.values()) if (same.length > 1) for (const o of same) tied.add(o.event.title);
  const rank = tied.size > 0 ? titleRanks(tied) : null;
  const place = new Map<Event, number>();
  if (rank) events.forEach((e, i) => place.set(e, i));
  // A tie's entries sorted by title rank, then place, both read once per entry.
  const byTitle = (same: Occurrence[]): Occurrence[] => {
    const keys = same.map((o) => (rank?.get(o.event.title) ?? 0) * events.length + (place.get(o.event) ?? 0));
    const order = Array.from(same, (_, i) => i).sort((a, b) => keys[a] - keys[b]);
    return order.map((i) => same[i]);
  };
  return [...days.keys()].sort().map((date) => {
    const day = days.get(date) as Map<number, Occurrence[]>;
    const items: Occurrence[] = [];
    for (const start of [...day.keys()].sort((a, b) => a - b)) {
      const same = day.get(start) as Occurrence[];
      for (const o of same.length > 1 ? byTitle(same) : same) items.push(o);
    }
    return { date, items };
  });
}

// The titles last ranked: a fresh set of the same records (a load, a filter
// changed) ranks by look-up rather than by thousands of comparisons again.
let rankedTitles = new Map<string, number>();

/** Each title's place in the locale's order; titles the locale holds equal share one. */
function titleRanks(titles: ReadonlySet<string>): ReadonlyMap<string, number> {
  let known = true;
  for (const t of titles) if (!rankedTitles.has(t)) known = false;
  if (known) return rankedTitles;
  const sorted = [...titles].sort(compareTitles);
  const ranks = new Map<string, number>();
  sorted.forEach((t, i) =>
    ranks.set(t, i > 0 && compareTitles(sorted[i - 1], t) === 0 ? (ranks.get(sorted[i - 1]) as number) : i),
  );
  rankedTitles = ranks;
  return ranks;
}

/** "2 мар. – 29 мар. 2026": the first and the last day of the range. */
export function agendaSpanText(range: AgendaRange, locale: Locale = dateLocale): string {
  const last = addDays(range.to, -1);
  return `${format(range.from, "d MMM", { locale })} – ${format(last, "d MMM yyyy", { locale })}`;
}
