// Expansions remembered per event and range, for the screens: after one
// event changed, a render expands that one alone and every other event keeps
// its very occurrence objects (so memoised rows and blocks skip). Every write
// replaces the record it changes, so the record is what is compared; an entry
// also keeps the fields the expansion reads, and a record changed in place
// anyway is expanded afresh. Entries are found by the event's id rather than
// in a WeakMap by record: a load or an import gives thousands of fresh
// records at once, and a WeakMap entry each (with its garbage collection)
// cost more than expanding them. A fresh copy with the same times reuses the
// times read for the copy before.
import { expandFrom, mergeExpansions, readAnchor, type Anchor } from "./expansion";
import type { Event, Occurrence } from "./records";

interface Entry {
  readonly record: Event;
  readonly start: unknown;
  readonly end: unknown;
  readonly recurrence: unknown;
  readonly exceptions: unknown;
  readonly anchor: Anchor | null;
  readonly list: readonly Occurrence[];
}

/** Ranges remembered at once: a screen's period, its neighbours, the widget's and the home's. */
export const REMEMBERED_RANGES = 8;

// By "from/to" in milliseconds, the most recently used last; each by event id.
const ranges = new Map<string, Map<unknown, Entry>>();

function entriesOf(key: string): Map<unknown, Entry> {
  let entries = ranges.get(key);
  if (entries) {
    ranges.delete(key);
  } else {
    entries = new Map();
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

function lookUp(entries: Map<unknown, Entry>, event: Event, from: Date, to: Date): readonly Occurrence[] {
  const hit = entries.get(event.id);
  if (
    hit &&
    hit.record === event &&
    hit.start === event.start &&
    hit.end === event.end &&
    hit.recurrence === event.recurrence &&
    hit.exceptions === event.exceptions
  ) {
    return hit.list;
  }
  const anchor = hit && hit.start === event.start && hit.end === event.end ? hit.anchor : readAnchor(event);
  const list = expandFrom(event, anchor, from, to);
  entries.set(event.id, {
    record: event,
    start: event.start,
    end: event.end,
    recurrence: event.recurrence,
    exceptions: event.exceptions,
    anchor,
    list,
  });
  return list;
}

/** `expandEvents`, with each event's occurrences remembered for the range. */
export function expandEventsRemembered(events: readonly Event[], from: Date, to: Date): Occurrence[] {
  return mergeExpansions(events, eventListsRemembered(events, from, to));
}

/** Each event's occurrences in the range, remembered: an unchanged event gives the very list it gave before. */
export function eventListsRemembered(events: readonly Event[], from: Date, to: Date): (readonly Occurrence[])[] {
  const key = `${from.getTime()}/${to.getTime()}`;
  const entries = entriesOf(key);
  const lists = events.map((e) => lookUp(entries, e, from, to));
  // Deleted events (or another list's) would be held on to: past twice the events asked
  // for, only theirs stay.
  if (entries.size > 2 * events.length + 64) {
    const kept = new Map<unknown, Entry>();
    for (const e of events) {
      const entry = entries.get(e.id);
      if (entry) kept.set(e.id, entry);
    }
    ranges.set(key, kept);
  }
  return lists;
}
