// Occurrence expansion: the one place where stored events become dated
// occurrences, for every screen, the reminders, the statistics and the widget.

import {
  DAY_MS,
  MINUTE_MS,
  dateTextOfDay,
  dayNumberOf,
  dayStart,
  formatDate,
  localDayNumber,
  localMoment,
  momentOfWall,
  steadyDayOffset,
  wallClockOf,
  weekdayOfDay,
} from "./dates";
import type { Event, Occurrence } from "./records";
import { mondayOffset, readRule } from "./recurrence";

/** The most rule steps (days of a daily rule, weeks of a weekly one) one expansion makes. */
export const maxExpansionSteps = 5000;

/** Default look-ahead of `nextOccurrence`, in days. */
export const NEXT_OCCURRENCE_DAYS = 400;

const collator = new Intl.Collator();

/** Where an event's wall clock starts and how long it runs. */
export interface Anchor {
  /** Day number (days since 1970-01-01) of the start day. */
  readonly day: number;
  /** Minutes after midnight of the start. */
  readonly minute: number;
  /** Length in milliseconds (absolute, at least 0). */
  readonly duration: number;
  /** The start on its own day, in milliseconds: that occurrence needs no local date worked out again. */
  readonly startMs: number;
}

// Anchors by record, with the two texts they were read from: the reminder
// scan, the palette and the screens expand the same records over and over.
const anchors = new WeakMap<
  Event,
  { readonly start: unknown; readonly end: unknown; readonly anchor: Anchor | null }
>();

function anchorOf(event: Event): Anchor | null {
  const hit = anchors.get(event);
  if (hit && hit.start === event.start && hit.end === event.end) return hit.anchor;
  const anchor = readAnchor(event);
  anchors.set(event, { start: event.start, end: event.end, anchor });
  return anchor;
}

/** The anchor of a record's two texts, read afresh (not remembered). */
export function readAnchor(event: Event): Anchor | null {
  // Each text read once, for its wall clock and its local moment.
  const startWall = wallClockOf(event.start);
  const endWall = wallClockOf(event.end);
  if (Number.isNaN(startWall) || Number.isNaN(endWall)) return null;
  const startMs = momentOfWall(startWall);
  // The length as it passed on the event's own day, daylight-saving change
  // included; every occurrence lasts exactly as long.
  const duration = Math.max(0, momentOfWall(endWall) - startMs);
  const day = Math.floor(startWall / DAY_MS);
  return { day, minute: (startWall - day * DAY_MS) / MINUTE_MS, duration, startMs };
}

/**
 * The occurrence of an event on a day, at the event's wall-clock start time.
 * The end is the start plus `duration` (milliseconds): across a
 * daylight-saving change an occurrence keeps its length, and its local end
 * time moves by the change, as an iCalendar end given by DTEND does.
 */
export function makeOccurrence(event: Event, day: Date, eventStart: Date, duration: number): Occurrence {
  const dayNumber = localDayNumber(day);
  const minute = eventStart.getHours() * 60 + eventStart.getMinutes();
  const anchor: Anchor = {
    day: dayNumber,
    minute,
    duration: Math.max(0, duration),
    startMs: localMoment(day.getFullYear(), day.getMonth(), day.getDate(), 0, minute).getTime(),
  };
  return occurrenceOn(event, anchor, dayNumber);
}

// Date texts by day number. A year of ten thousand series shares a few
// hundred texts instead of making one per occurrence.
const dayTexts = new Map<number, string>();

function dayText(day: number): string {
  let text = dayTexts.get(day);
  if (text === undefined) {
    if (dayTexts.size >= 20_000) dayTexts.clear();
    text = dateTextOfDay(day);
    dayTexts.set(day, text);
  }
  return text;
}

function occurrenceOn(event: Event, a: Anchor, day: number): Occurrence {
  // On a day with one offset throughout, the wall clock is the moment; on
  // another, the Date constructor carries day and minute overflow on the
  // local calendar, which is exactly the wall-clock sum.
  const offset = day - a.day;
  const steady = steadyDayOffset(day);
  const start =
    offset === 0
      ? new Date(a.startMs)
      : steady !== null
        ? new Date(day * DAY_MS + a.minute * MINUTE_MS - steady)
        : localMomentOfDay(day, a.minute);
  const end = a.duration === 0 ? start : new Date(start.getTime() + a.duration);
  // A start pushed forward by a clock gap may land on the next day, whose
  // date it then takes; a day without a clock change has no gap.
  const onTime = steady !== null || start.getHours() * 60 + start.getMinutes() === a.minute;
  const date = onTime ? dayText(day) : formatDate(start);
  return { key: `${event.id}:${date}`, event, date, start, end };
}

/** The local moment of a wall-clock minute of a day number, through the Date constructor. */
function localMomentOfDay(day: number, minute: number): Date {
  const t = new Date(day * DAY_MS);
  return localMoment(t.getUTCFullYear(), t.getUTCMonth(), t.getUTCDate(), 0, minute);
}

// An occurrence [s, e) overlaps the range [from, to); one of no length counts
// when it falls inside.
export function overlapsRange(s: number, e: number, fromMs: number, toMs: number): boolean {
  return (e > fromMs && s < toMs) || (e === s && s >= fromMs && s < toMs);
}

// A one-off's only occurrence starts at its own start: tested against the
// range before anything is made, with no rule walk and no set of exceptions.
function expandOnce(event: Event, a: Anchor, fromMs: number, toMs: number): Occurrence[] {
  if (!overlapsRange(a.startMs, a.startMs + a.duration, fromMs, toMs)) return [];
  const o = occurrenceOn(event, a, a.day);
  const exceptions = event.exceptions;
  if (Array.isArray(exceptions) && exceptions.length > 0 && exceptions.includes(o.date)) return [];
  return [o];
}

/** Occurrences of one event that overlap [from, to), ascending by start. */
export function expandEvent(event: Event, from: Date, to: Date): Occurrence[] {
  if (Number.isNaN(from.getTime()) || Number.isNaN(to.getTime())) return [];
  return expandFrom(event, anchorOf(event), from, to);
}

/** `expandEvent` with the record's anchor given (as `readAnchor` reads it). */
export function expandFrom(event: Event, a: Anchor | null, from: Date, to: Date): Occurrence[] {
  const fromMs = from.getTime();
  const toMs = to.getTime();
  if (a === null || Number.isNaN(fromMs) || Number.isNaN(toMs)) return [];

  const rule = readRule(event.recurrence);
  if (rule.kind === "once") return expandOnce(event, a, fromMs, toMs);

  const out: Occurrence[] = [];
  const skipped = Array.isArray(event.exceptions) && event.exceptions.length > 0 ? new Set(event.exceptions) : null;
  const emit = (day: number): void => {
    const o = occurrenceOn(event, a, day);
    const inside = overlapsRange(o.start.getTime(), o.end.getTime(), fromMs, toMs);
    if (inside && (skipped === null || !skipped.has(o.date))) out.push(o);
  };

  // Start at the range, not at the series' first day, and look back far
  // enough to catch occurrences that began earlier and still run.
  const spanDays = Math.ceil(a.duration / DAY_MS);
  const back = localDayNumber(from) - (spanDays + 1);
  // The first day whose midnight is not before `to`.
  const toDay = localDayNumber(to);
  const stopDay = localMoment(to.getFullYear(), to.getMonth(), to.getDate()).getTime() >= toMs ? toDay : toDay + 1;
  const { step, untilDay } = rule;

  if (rule.kind === "daily") {
    let k = Math.max(0, Math.floor((back - a.day) / step));
    for (let i = 0; i < maxExpansionSteps; i++, k++) {
      const day = a.day + k * step;
      if (day >= stopDay || day > untilDay) break;
      emit(day);
    }
    return out;
  }

  // Weekly: weeks run Monday to Sunday and are counted from the week of the
  // series' start, whatever week start the user prefers for display.
  const monday0 = a.day - mondayOffset(weekdayOfDay(a.day));
  let w = Math.max(0, Math.floor((back - monday0) / 7));
  w -= w % step;
  for (let i = 0; i < maxExpansionSteps; i++, w += step) {
    const monday = monday0 + 7 * w;
    if (monday >= stopDay || monday > untilDay) break;
    for (const offset of rule.offsets) {
      const day = monday + offset;
      if (day < a.day || day > untilDay || day >= stopDay) continue;
      emit(day);
    }
  }
  return out;
}

/** One stable counting pass of the indexes in `order` by their digits, each below `buckets`. */
function countingPass(order: Int32Array, digits: Int32Array, buckets: number): Int32Array {
  const first = new Int32Array(buckets + 1);
  for (let x = 0; x < order.length; x++) first[digits[order[x]] + 1]++;
  for (let b = 0; b < buckets; b++) first[b + 1] += first[b];
  const out = new Int32Array(order.length);
  for (let x = 0; x < order.length; x++) {
    const i = order[x];
    out[first[digits[i]]++] = i;
  }
  return out;
}

/**
 * Indexes of `start` in ascending order, equal starts in index order. Starts
 * on whole minutes take stable counting passes by minute (in two 16-bit
 * halves when the span is years long), which is linear; anything else a
 * comparison sort.
 */
function orderByStart(start: Float64Array, min: number, max: number, wholeMinutes: boolean): Int32Array {
  const n = start.length;
  const span = (max - min) / MINUTE_MS + 1;
  if (!wholeMinutes || span > 2 ** 32) {
    return Int32Array.from(Array.from(start, (_, i) => i).sort((a, b) => start[a] - start[b] || a - b));
  }
  const identity = new Int32Array(n);
  for (let i = 0; i < n; i++) identity[i] = i;
  const digits = new Int32Array(n);
  if (span <= Math.max(1 << 16, 8 * n)) {
    for (let i = 0; i < n; i++) digits[i] = (start[i] - min) / MINUTE_MS;
    return countingPass(identity, digits, span);
  }
  // Years of minutes: two stable passes of 16 bits each, low then high.
  for (let i = 0; i < n; i++) digits[i] = ((start[i] - min) / MINUTE_MS) % 65536;
  const low = countingPass(identity, digits, 65536);
  for (let i = 0; i < n; i++) digits[i] = Math.floor((start[i] - min) / MINUTE_MS / 65536);
  return countingPass(low, digits, Math.floor((span - 1) / 65536) + 1);
}

/** All occurrences of all events in [from, to): by start, then by title, then list order. */
export function expandEvents(events: readonly Event[], from: Date, to: Date): Occurrence[] {
  return mergeExpansions(
    events,
    events.map((e) => expandEvent(e, from, to)),
  );
}

/** How `expandEvents` orders the titles of occurrences that start together. */
export function compareTitles(a: string, b: string): number {
  return collator.compare(a, b);
}

/**
 * The per-event lists of `expandEvent` (the i-th of the i-th event) in the
 * order of `expandEvents`: by start, then title in the locale's order, then
 * list order. Titles are compared only among occurrences that start together,
 * which are few, so the whole is about linear in the occurrences.
 */
export function mergeExpansions(events: readonly Event[], lists: readonly (readonly Occurrence[])[]): Occurrence[] {
  let n = 0;
  for (const list of lists) n += list.length;
  // Filled by push: V8 keeps a pre-sized large array in slow dictionary mode.
  const all: Occurrence[] = [];
  const owner = new Int32Array(n);
  const start = new Float64Array(n);
  let min = Number.POSITIVE_INFINITY;
  let max = Number.NEGATIVE_INFINITY;
  let wholeMinutes = true;
  let k = 0;
  for (let j = 0; j < lists.length; j++) {
    for (const o of lists[j]) {
      const s = o.start.getTime();
      all.push(o);
      owner[k] = j;
      start[k] = s;
      if (s < min) min = s;
      if (s > max) max = s;
      if (s % MINUTE_MS !== 0) wholeMinutes = false;
      k++;
    }
  }
  if (n < 2) return all;
  const order = orderByStart(start, min, max, wholeMinutes);
  const byTitle = (a: number, b: number) => collator.compare(events[owner[a]].title, events[owner[b]].title) || a - b;
  const out: Occurrence[] = [];
  for (let x = 0; x < n;) {
    let y = x + 1;
    while (y < n && start[order[y]] === start[order[x]]) y++;
    if (y - x === 1) out.push(all[order[x]]);
    else for (const i of Array.from(order.subarray(x, y)).sort(byTitle)) out.push(all[i]);
    x = y;
  }
  return out;
}

function plusDays(moment: Date, days: number): Date {
  const t = new Date(moment.getTime());
  t.setDate(t.getDate() + days);
  return t;
}

/** The first occurrence running at or starting after moment within `days` calendar days, or null. */
export function nextOccurrence(event: Event, moment: Date, days: number = NEXT_OCCURRENCE_DAYS): Occurrence | null {
  // Occurrences come ascending, so the first one of a shorter window is the
  // first one of the whole window; the reminder tick asks this of every event.
  const near = Math.min(days, 7);
  if (near > 0) {
    const first = expandEvent(event, moment, plusDays(moment, near))[0];
    if (first !== undefined) return first;
    if (near === days) return null;
  }
  return expandEvent(event, moment, plusDays(moment, days))[0] ?? null;
}

/**
 * Days from a series' stored start to its first occurrence, or null when it
 * has none: a weekly series may start on a day that is not one of its days,
 * and its first dates may be excluded. A one-off event is its own first
 * occurrence (0).
 */
export function firstOccurrenceShift(event: Event): number | null {
  const rule = event.recurrence;
  if (rule.kind !== "daily" && rule.kind !== "weekly") return 0;
  const startDay = dayNumberOf(event.start.slice(0, 10));
  if (Number.isNaN(startDay)) return 0;
  // Every excluded date can hide at most one occurrence, and each rule step holds at least one.
  const step = rule.kind === "daily" ? rule.interval : 7 * rule.interval;
  let lastDay = startDay + (event.exceptions.length + 1) * step + 7;
  if (rule.until) lastDay = Math.min(lastDay, dayNumberOf(rule.until));
  if (Number.isNaN(lastDay) || lastDay < startDay) return null;
  const first = expandEvent(event, dayStart(startDay), dayStart(lastDay + 1))[0];
  return first === undefined ? null : dayNumberOf(first.date) - startDay;
}
