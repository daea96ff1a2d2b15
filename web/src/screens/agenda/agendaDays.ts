// The agenda's days, kept from one change of the events to the next. Weeks of
// busy schedules are tens of thousands of occurrences; a save changes one
// event, so only the days its old and new occurrences lie on are built again,
// and every other day keeps its very group (and with it its figures and
// layout). The order within a day is the merged expansion's: by start, then
// title, then the events' places in the list.
import { formatDate } from "../../model/dates";
import { compareTitles } from "../../model/expansion";
import type { Event, Occurrence } from "../../model/records";
import { partitionPoint } from "../../ui/partitionPoint";
import { agendaGroups, type AgendaGroup } from "./agendaModel";

/** Past this many changed events a fresh merge is cheaper than mending the days. */
const MEND_LIMIT = 64;

export interface AgendaDays {
  readonly fromMs: number;
  readonly toMs: number;
  /** Each shown event's occurrences, by id. */
  readonly lists: ReadonlyMap<string, readonly Occurrence[]>;
  /** Each shown event's place in the list. */
  readonly places: ReadonlyMap<string, number>;
  readonly groups: readonly AgendaGroup[];
}

/**
 * The days of `events` (with `lists`, each event's occurrences in the range),
 * mended from `previous` where only a few events' lists differ from its own.
 */
export function agendaDays(
  previous: AgendaDays | null,
  events: readonly Event[],
  lists: readonly (readonly Occurrence[])[],
  from: Date,
  to: Date,
): AgendaDays {
  const byId = new Map<string, readonly Occurrence[]>();
  const places = new Map<string, number>();
  events.forEach((e, i) => {
    byId.set(e.id, lists[i]);
    places.set(e.id, i);
  });
  const fresh = (): AgendaDays => {
    const groups = agendaGroups(events, lists, from);
    return {
      fromMs: from.getTime(),
      toMs: to.getTime(),
      lists: byId,
      places,
      groups: previous ? keepUnchangedGroups(previous.groups, groups) : groups,
    };
  };
  // Two events with one id would make one entry of two.
  if (!previous || previous.fromMs !== from.getTime() || previous.toMs !== to.getTime() || byId.size !== events.length)
    return fresh();

  const changed: string[] = [];
  let kept = 0;
  let lastPlace = -1;
  for (const e of events) {
    const old = previous.lists.get(e.id);
    if (old !== undefined) kept++;
    if (old !== byId.get(e.id)) {
      changed.push(e.id);
      if (changed.length > MEND_LIMIT) return fresh();
      continue;
    }
    // Unchanged events that swapped places may swap among equal starts and titles.
    const place = previous.places.get(e.id) ?? -1;
    if (place < lastPlace) return fresh();
    lastPlace = place;
  }
  if (kept < previous.lists.size) {
    for (const id of previous.lists.keys()) {
      if (byId.has(id)) continue;
      changed.push(id);
      if (changed.length > MEND_LIMIT) return fresh();
    }
  }
  if (changed.length === 0) return { ...previous, lists: byId, places };

  const firstDay = formatDate(from);
  const fromMs = from.getTime();
  const dayOf = (o: Occurrence) => (o.start.getTime() < fromMs ? firstDay : formatDate(o.start));
  const shown = new Map(previous.groups.map((g) => [g.date, g]));
  const mended = new Map<string, Occurrence[]>();
  const itemsOf = (date: string): Occurrence[] => {
    let items = mended.get(date);
    if (!items) mended.set(date, (items = [...(shown.get(date)?.items ?? [])]));
    return items;
  };
  const order = (a: Occurrence, b: Occurrence) =>
    a.start.getTime() - b.start.getTime() ||
    compareTitles(a.event.title, b.event.title) ||
    (places.get(a.event.id) ?? 0) - (places.get(b.event.id) ?? 0);
  for (const id of changed) {
    for (const o of previous.lists.get(id) ?? []) {
      const items = itemsOf(dayOf(o));
      const at = items.indexOf(o);
      if (at >= 0) items.splice(at, 1);
    }
  }
  for (const id of changed) {
    for (const o of byId.get(id) ?? []) {
      const items = itemsOf(dayOf(o));
      items.splice(afterEqual(items, o, order), 0, o);
    }
  }
  const dates = [...new Set([...shown.keys(), ...mended.keys()])].sort();
  const groups: AgendaGroup[] = [];
  for (const date of dates) {
    const items = mended.get(date);
    if (!items) groups.push(shown.get(date) as AgendaGroup);
    else if (items.length > 0) groups.push({ date, items });
  }
  return { fromMs, toMs: to.getTime(), lists: byId, places, groups };
}

/** The index after the last item that does not come after `o`. */
function afterEqual(
  items: readonly Occurrence[],
  o: Occurrence,
  order: (a: Occurrence, b: Occurrence) => number,
): number {
  return partitionPoint(items.length, (i) => order(items[i], o) <= 0);
}

/** The new groups, each that holds the very occurrences of the day's previous group replaced by it. */
function keepUnchangedGroups(previous: readonly AgendaGroup[], next: AgendaGroup[]): AgendaGroup[] {
  const old = new Map(previous.map((g) => [g.date, g]));
  return next.map((g) => {
    const was = old.get(g.date);
    return was && was.items.length === g.items.length && was.items.every((o, i) => o === g.items[i]) ? was : g;
  });
}

/** The occurrence of a key ("id:yyyy-MM-dd") among the days: on its own date's day, or the first day for one begun earlier. */
export function findInDays(groups: readonly AgendaGroup[], key: string): Occurrence | undefined {
  const date = key.slice(-10);
  for (let i = 0; i < groups.length; i++) {
    if (i > 0 && groups[i].date !== date) continue;
    const hit = groups[i].items.find((o) => o.key === key);
    if (hit) return hit;
  }
  return undefined;
}
