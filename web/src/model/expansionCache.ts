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

// Screens shown now, by range key: how many hold it.
const holders = new Map<string, number>();

/** A shown screen keeps its range remembered until the returned function lets it go. */
export function holdRange(fromMs: number, toMs: number): () => void {
  const key = `${fromMs}/${toMs}`;
  holders.set(key, (holders.get(key) ?? 0) + 1);
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    const n = (holders.get(key) ?? 1) - 1;
    if (n > 0) holders.set(key, n);
    else holders.delete(key);
  };
}

/** Once a screen has been left: the ranges no shown screen holds go, with their occurrences. */
export function forgetUnheldRanges(): void {
  for (const key of [...ranges.keys()]) if (!holders.has(key)) ranges.delete(key);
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
