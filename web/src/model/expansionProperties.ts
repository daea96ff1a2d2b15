// Random events and ranges for the expansion's property tests, and a plain
// day-by-day reference that reads the rules the long way round.
import fc from "fast-check";
import { formatDate } from "./dates";
import type { Event, Recurrence } from "./records";
import { makeEvent } from "./testEvents";

const pad = (n: number) => String(n).padStart(2, "0");
const dateText = (y: number, m: number, d: number) => formatDate(new Date(y, m, d));
const wall = (y: number, m: number, d: number, minute: number) =>
  `${dateText(y, m, d)}T${pad(Math.floor(minute / 60))}:${pad(minute % 60)}`;
const utcDay = (y: number, m: number, d: number) => Math.round(Date.UTC(y, m, d) / 86_400_000);

/** A calendar day of 2026–2027 as [year, month, day] (days past a month's end roll over). */
const day = fc.record({
  y: fc.constantFrom(2026, 2027),
  m: fc.integer({ min: 0, max: 11 }),
  d: fc.integer({ min: 1, max: 28 }),
});

const rule: fc.Arbitrary<Recurrence> = fc.oneof(
  fc.constant({ kind: "none" } as const),
  fc.record({ kind: fc.constant("daily" as const), interval: fc.integer({ min: 1, max: 4 }) }),
  fc.record({
    kind: fc.constant("weekly" as const),
    days: fc.uniqueArray(fc.integer({ min: 0, max: 6 }), { maxLength: 7 }),
    interval: fc.integer({ min: 1, max: 3 }),
  }),
);

export const eventArb: fc.Arbitrary<Event> = fc
  .record({
    start: day,
    minute: fc.integer({ min: 0, max: 287 }).map((n) => n * 5),
    length: fc.oneof(
      fc.integer({ min: 0, max: 24 * 12 }).map((n) => n * 5),
      fc.integer({ min: 0, max: 3 * 1440 }),
    ),
    rule,
    untilAfter: fc.option(fc.integer({ min: -3, max: 120 }), { nil: null }),
    exceptionOffsets: fc.uniqueArray(fc.integer({ min: 0, max: 60 }), { maxLength: 4 }),
  })
  .map(({ start, minute, length, rule, untilAfter, exceptionOffsets }) => {
    const { y, m, d } = start;
    const endMinute = minute + length;
    const end = wall(y, m, d + Math.floor(endMinute / 1440), endMinute % 1440);
    const recurrence: Recurrence =
      rule.kind !== "none" && untilAfter !== null ? { ...rule, until: dateText(y, m, d + untilAfter) } : rule;
    const exceptions = [...new Set(exceptionOffsets.map((k) => dateText(y, m, d + k)))].sort();
    return makeEvent({ start: wall(y, m, d, minute), end, recurrence, exceptions });
  });

/** A range of 1 to 60 days around 2026–2027, starting and ending at any minute. */
export const rangeArb = fc
  .record({
    from: day,
    fromMinute: fc.integer({ min: 0, max: 1439 }),
    days: fc.integer({ min: 0, max: 60 }),
    toMinute: fc.integer({ min: 0, max: 1439 }),
  })
  .map(({ from, fromMinute, days, toMinute }) => {
    const a = new Date(from.y, from.m, from.d, 0, fromMinute);
    const b = new Date(from.y, from.m, from.d + days, 0, toMinute);
    return a < b ? { from: a, to: b } : { from: b, to: new Date(a.getTime() + 60_000) };
  });

export interface Span {
  date: string;
  start: number;
  end: number;
}

/** Occurrences of `event` overlapping [from, to), found by looking at every calendar day. */
export function referenceExpansion(event: Event, from: Date, to: Date): Span[] {
  const [sd, st] = event.start.split("T");
  const [ed, et] = event.end.split("T");
  const [y, m, d] = sd.split("-").map(Number);
  const [h, mi] = st.split(":").map(Number);
  const startMs = new Date(y, m - 1, d, h, mi).getTime();
  const [ey, em, edd] = ed.split("-").map(Number);
  const [eh, emi] = et.split(":").map(Number);
  const duration = Math.max(0, new Date(ey, em - 1, edd, eh, emi).getTime() - startMs);
  const skipped = new Set(event.exceptions);
  const rule = event.recurrence;
  const until = rule.kind !== "none" && rule.until ? rule.until : null;
  const out: Span[] = [];
  const consider = (yy: number, mm: number, dd: number) => {
    const start = new Date(yy, mm, dd, h, mi);
    const span = { date: formatDate(start), start: start.getTime(), end: start.getTime() + duration };
    const overlaps =
      (span.end > from.getTime() && span.start < to.getTime()) ||
      (duration === 0 && span.start >= from.getTime() && span.start < to.getTime());
    if (overlaps && !skipped.has(span.date)) out.push(span);
  };
  if (rule.kind === "none" || (rule.kind === "weekly" && rule.days.length === 0)) {
    consider(y, m - 1, d);
    return out;
  }
  const first = utcDay(y, m - 1, d);
  const mondayOf = (n: number) => n - ((new Date(n * 86_400_000).getUTCDay() + 6) % 7);
  const firstMonday = mondayOf(first);
  for (let k = 0; ; k++) {
    const n = first + k;
    const when = new Date(y, m - 1, d + k);
    if (when.getTime() >= to.getTime()) break;
    if (until !== null && formatDate(when) > until) break;
    const weekday = new Date(n * 86_400_000).getUTCDay();
    const take =
      rule.kind === "daily"
        ? k % rule.interval === 0
        : rule.days.includes(weekday) && ((mondayOf(n) - firstMonday) / 7) % rule.interval === 0;
    if (take) consider(when.getFullYear(), when.getMonth(), when.getDate());
  }
  return out.sort((a, b) => a.start - b.start);
}
