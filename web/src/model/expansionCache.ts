// Expansions remembered per event record and range, for the screens: after
// one event changed, a render expands that one alone and every other event
// keeps its very occurrence objects (so memoised rows and blocks skip).
// Every write replaces the record it changes, so the record is the key; an
// entry also keeps the fields the expansion reads, and a record changed in
// place anyway is expanded afresh.
import { expandEvent, mergeExpansions } from "./expansion";
import type { Event, Occurrence } from "./records";

interface Entry {
  readonly id: unknown;
  readonly start: unknown;
  readonly end: unknown;
  readonly recurrence: unknown;
  readonly exceptions: unknown;
  readonly list: readonly Occurrence[];
}

/** Ranges remembered at once: a screen's period, its neighbours, the widget's and the home's. */
export const REMEMBERED_RANGES = 8;

// By "from/to" in milliseconds, the most recently used last.
const ranges = new Map<string, WeakMap<Event, Entry>>();

function entriesOf(fromMs: number, toMs: number): WeakMap<Event, Entry> {
  const key = `${fromMs}/${toMs}`;
  let entries = ranges.get(key);
  if (entries) {
    ranges.delete(key);
  } else {
    entries = new WeakMap();
    if (ranges.size >= REMEMBERED_RANGES) ranges.delete(ranges.keys().next().value as string);
  }
  ranges.set(key, entries);
  return entries;
}

function lookUp(entries: WeakMap<Event, Entry>, event: Event, from: Date, to: Date): readonly Occurrence[] {
  const hit = entries.get(event);
  if (
    hit &&
    hit.id === event.id &&
    hit.start === event.start &&
    hit.end === event.end &&
    hit.recurrence === event.recurrence &&
    hit.exceptions === event.exceptions
  ) {
    return hit.list;
  }
  const list = expandEvent(event, from, to);
  entries.set(event, { id: event.id, start: event.start, end: event.end, recurrence: event.recurrence, exceptions: event.exceptions, list });
  return list;
}

/** `expandEvents`, with each event's occurrences remembered for the range. */
export function expandEventsRemembered(events: readonly Event[], from: Date, to: Date): Occurrence[] {
  const entries = entriesOf(from.getTime(), to.getTime());
  return mergeExpansions(
    events,
    events.map((e) => lookUp(entries, e, from, to)),
  );
}
