// Per-occurrence marks: done, summary and skipped day, all keyed by the
// occurrence's date text. Where nothing changes the very argument comes back,
// so identity comparisons (undo, re-render) see no change.

import { shiftDate } from "./dates";
import type { Event } from "./records";

function list(value: readonly string[] | undefined): readonly string[] {
  return Array.isArray(value) ? value : [];
}

function sortedWith(values: readonly string[], date: string): string[] {
  return [...new Set([...values, date])].sort();
}

/** The given date text, else the date of the event's own start. */
export function occurrenceDateOf(event: Event, date?: string | null): string {
  return date ? date : event.start.slice(0, 10);
}

export function withDone(event: Event, date: string, value: boolean): Event {
  const done = list(event.done);
  if (done.includes(date) === value) return event;
  return { ...event, done: value ? sortedWith(done, date) : done.filter((d) => d !== date) };
}

/** Keeps a summary only while it has a non-blank character; stored as typed. */
export function withSummary(event: Event, date: string, text: string): Event {
  const summaries = event.summaries ?? {};
  const keep = /\S/.test(text);
  const has = Object.hasOwn(summaries, date);
  if (keep ? has && summaries[date] === text : !has) return event;
  // Built from entries so that no key can reach the object's prototype.
  const entries = Object.entries(summaries);
  const next = !keep
    ? entries.filter(([key]) => key !== date)
    : has
      ? entries.map(([key, value]) => [key, key === date ? text : value])
      : [...entries, [date, text]];
  return { ...event, summaries: Object.fromEntries(next) };
}

export function addException(event: Event, date: string): Event {
  const exceptions = list(event.exceptions);
  if (exceptions.includes(date)) return event;
  return { ...event, exceptions: sortedWith(exceptions, date) };
}

/** Every skipped day, done mark and summary key moved by n days, order kept. */
export function shiftMarks(event: Event, n: number): Event {
  if (n === 0) return event;
  return {
    ...event,
    exceptions: list(event.exceptions).map((d) => shiftDate(d, n)),
    done: list(event.done).map((d) => shiftDate(d, n)),
    summaries: Object.fromEntries(Object.entries(event.summaries ?? {}).map(([d, text]) => [shiftDate(d, n), text])),
  };
}
