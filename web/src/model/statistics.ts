// Counts over schedules and occurrences for the dashboard, the statistics
// screen, the agenda headers, the tag panel and the daily digest.

import { MINUTE_MS, dayStart, localMoment, parseDateTime } from "./dates";
import { expandEvents } from "./expansion";
import type { Event, Occurrence } from "./records";
import { isRecurring, readRule } from "./recurrence";

/** How far past the start of today a series without `until` is counted. */
export const openSeriesHorizonDays = 28;

export interface ScheduleProgress {
  readonly total: number;
  readonly done: number;
  readonly missed: number;
  readonly upcoming: number;
}

export type TagCount = readonly [tag: string, count: number];

export interface OccurrenceSummary {
  readonly count: number;
  /** Booked minutes of timed occurrences, overlaps counted once. */
  readonly minutes: number;
  readonly done: number;
  /** The three most frequent tags. */
  readonly tags: readonly TagCount[];
}

export interface ScheduleShare {
  readonly id: string;
  readonly minutes: number;
  readonly count: number;
}

export interface TagShare {
  readonly tag: string;
  readonly minutes: number;
  readonly count: number;
}

export interface WeekdayShare {
  readonly weekday: number;
  readonly minutes: number;
}

export interface PeriodBreakdown {
  readonly summary: OccurrenceSummary;
  readonly bySchedule: readonly ScheduleShare[];
  readonly byTag: readonly TagShare[];
  /** Seven entries beginning with the week start. */
  readonly byWeekday: readonly WeekdayShare[];
  readonly done: number;
  readonly missed: number;
  readonly upcoming: number;
}

type State = "done" | "missed" | "upcoming";

const collator = new Intl.Collator();

/** Done lookups by event, so long series do not scan their marks per occurrence. */
function doneLookup(): (o: Occurrence) => boolean {
  const sets = new Map<Event, Set<string>>();
  return (o) => {
    // Most events have no marks: no set for them (a busy week would make hundreds).
    const done = o.event.done;
    if (!Array.isArray(done) || done.length === 0) return false;
    if (done.length === 1) return done[0] === o.date;
    let set = sets.get(o.event);
    if (set === undefined) {
      set = new Set(done);
      sets.set(o.event, set);
    }
    return set.has(o.date);
  };
}

function stateOf(o: Occurrence, isDone: (o: Occurrence) => boolean, now: number): State {
  if (isDone(o)) return "done";
  return o.end.getTime() <= now ? "missed" : "upcoming";
}

/** Tags of an event, each once. */
function tagsOf(event: Event): readonly string[] {
  return Array.isArray(event.tags) ? [...new Set(event.tags)] : [];
}

const NO_TAGS: readonly string[] = [];

/** Tags by event, worked out once per event rather than once per occurrence. */
function tagLookup(): (event: Event) => readonly string[] {
  const lists = new Map<Event, readonly string[]>();
  return (event) => {
    const tags = event.tags;
    if (!Array.isArray(tags) || tags.length === 0) return NO_TAGS;
    // One tag cannot repeat: the record's own list serves, with no set or entry made for it.
    if (tags.length === 1) return tags;
    let list = lists.get(event);
    if (list === undefined) lists.set(event, (list = tagsOf(event)));
    return list;
  };
}

function byCountThenTag(counts: Map<string, number>): TagCount[] {
  return [...counts].sort((a, b) => b[1] - a[1] || collator.compare(a[0], b[0]));
}

export function occurrenceMinutes(occurrence: Occurrence): number {
  if (occurrence.event.allDay) return 0;
  return Math.max(0, occurrence.end.getTime() - occurrence.start.getTime()) / MINUTE_MS;
}

/**
 * Where the events' occurrences can lie: the earliest start, and the latest
 * of the one-off ends and the day after every series' `until`; `open` tells
 * whether a series without an end is among them. Unreadable starts add no bound.
 */
export function eventsSpan(events: readonly Event[]): { from: number; to: number; open: boolean } {
  let from = Number.POSITIVE_INFINITY;
  let to = Number.NEGATIVE_INFINITY;
  let open = false;
  for (const event of events) {
    const start = parseDateTime(event.start).getTime();
    if (Number.isNaN(start)) continue; // no occurrences, so no bound either
    from = Math.min(from, start);
    const rule = readRule(event.recurrence);
    if (!isRecurring(event) || rule.kind === "once") {
      // One occurrence at the start (also a weekly rule without weekdays).
      const end = parseDateTime(event.end).getTime();
      if (!Number.isNaN(end)) to = Math.max(to, end);
    } else if (Number.isFinite(rule.untilDay)) {
      to = Math.max(to, dayStart(rule.untilDay + 1).getTime());
    } else {
      open = true; // an unreadable end counts as none, as in the expansion
    }
  }
  return { from, to, open };
}

/** 00:00 of the day `days` after the moment's day. */
export function dayStartAfter(now: Date, days: number): Date {
  return localMoment(now.getFullYear(), now.getMonth(), now.getDate() + days);
}

/** Done, missed and upcoming occurrences of one schedule's events. */
export function scheduleProgress(events: readonly Event[], now: Date): ScheduleProgress {
  const { from, open, to: lastEnd } = eventsSpan(events);
  let to = lastEnd;
  if (open) to = Math.max(to, dayStartAfter(now, openSeriesHorizonDays).getTime());
  const counts = { total: 0, done: 0, missed: 0, upcoming: 0 };
  if (!Number.isFinite(from) || !Number.isFinite(to) || Number.isNaN(now.getTime())) return counts;

  const isDone = doneLookup();
  const nowMs = now.getTime();
  for (const o of expandEvents(events, new Date(from), new Date(to + 1))) {
    counts.total += 1;
    counts[stateOf(o, isDone, nowMs)] += 1;
  }
  return counts;
}

/** Count, booked minutes with overlaps merged, done count and top three tags. */
export function summarizeOccurrences(occurrences: readonly Occurrence[]): OccurrenceSummary {
  return summarizeWith(occurrences, doneLookup(), tagLookup());
}

/** The timed occurrences' spans, overlapping or touching ones merged: start, end, start, end… by start. */
function bookedBlocks(occurrences: readonly Occurrence[]): number[] {
  const spans: number[] = [];
  for (const o of occurrences) if (!o.event.allDay) spans.push(o.start.getTime(), o.end.getTime());
  return mergeBlocks(spans);
}

function mergeBlocks(spans: readonly number[]): number[] {
  const n = spans.length / 2;
  let sorted = true;
  for (let k = 1; k < n && sorted; k++) if (spans[2 * k] < spans[2 * k - 2]) sorted = false;
  // Expanded lists come sorted by start already; sort only what is not.
  let order: ArrayLike<number> | null = null;
  if (!sorted) {
    const idx = Array.from({ length: n }, (_, i) => i);
    idx.sort((a, b) => spans[2 * a] - spans[2 * b]);
    order = idx;
  }
  const blocks: number[] = [];
  let blockStart = -1;
  let blockEnd = -1;
  for (let k = 0; k < n; k++) {
    const i = order === null ? k : order[k];
    const start = spans[2 * i];
    const end = spans[2 * i + 1];
    if (start > blockEnd) {
      if (blockEnd > blockStart) blocks.push(blockStart, blockEnd);
      blockStart = start;
      blockEnd = end;
    } else if (end > blockEnd) {
      blockEnd = end;
    }
  }
  if (blockEnd > blockStart) blocks.push(blockStart, blockEnd);
  return blocks;
}

function blocksMs(blocks: readonly number[]): number {
  let total = 0;
  for (let k = 0; k < blocks.length; k += 2) total += blocks[k + 1] - blocks[k];
  return total;
}

/**
 * What a summary is made of, for one run of occurrences: the parts of runs
 * kept apart (the agenda's days) join into the summary of them all without
 * reading their occurrences again.
 */
export interface SummaryParts {
  readonly count: number;
  readonly done: number;
  /** Booked spans, merged: start, end, start, end… by start. */
  readonly blocks: readonly number[];
  readonly tags: ReadonlyMap<string, number>;
}

export function summaryParts(
  occurrences: readonly Occurrence[],
  isDone: (o: Occurrence) => boolean = doneLookup(),
  tagsOfEvent: (event: Event) => readonly string[] = tagLookup(),
): SummaryParts {
  const tags = new Map<string, number>();
  let done = 0;
  for (const o of occurrences) {
    if (isDone(o)) done += 1;
    for (const tag of tagsOfEvent(o.event)) tags.set(tag, (tags.get(tag) ?? 0) + 1);
  }
  return { count: occurrences.length, done, blocks: bookedBlocks(occurrences), tags };
}

/** Booked minutes of one run's parts. */
export function partsMinutes(parts: SummaryParts): number {
  return Math.round(blocksMs(parts.blocks) / MINUTE_MS);
}

/** The summary of the runs the parts were made of, taken together. */
export function joinSummaries(parts: readonly SummaryParts[]): OccurrenceSummary {
  const tags = new Map<string, number>();
  const spans: number[] = [];
  let count = 0;
  let done = 0;
  for (const p of parts) {
    count += p.count;
    done += p.done;
    for (const b of p.blocks) spans.push(b);
    for (const [tag, n] of p.tags) tags.set(tag, (tags.get(tag) ?? 0) + n);
  }
  return {
    count,
    minutes: Math.round(blocksMs(mergeBlocks(spans)) / MINUTE_MS),
    done,
    tags: byCountThenTag(tags).slice(0, 3),
  };
}

function summarizeWith(
  occurrences: readonly Occurrence[],
  isDone: (o: Occurrence) => boolean,
  tagsOfEvent: (event: Event) => readonly string[],
): OccurrenceSummary {
  return joinSummaries([summaryParts(occurrences, isDone, tagsOfEvent)]);
}

function normalWeekStart(weekStart: number): number {
  return Number.isInteger(weekStart) && weekStart >= 0 && weekStart <= 6 ? weekStart : 1;
}

/** Breakdown of a period by schedule, tag and weekday, with the states at now. */
export function periodBreakdown(occurrences: readonly Occurrence[], now: Date, weekStart: number): PeriodBreakdown {
  const schedules = new Map<string, { id: string; minutes: number; count: number }>();
  const tags = new Map<string, { tag: string; minutes: number; count: number }>();
  const weekdays = [0, 0, 0, 0, 0, 0, 0];
  const states = { done: 0, missed: 0, upcoming: 0 };
  const isDone = doneLookup();
  const tagsOfEvent = tagLookup();
  const nowMs = now.getTime();

  for (const o of occurrences) {
    const m = occurrenceMinutes(o);
    const id = o.event.scheduleId;
    let s = schedules.get(id);
    if (s === undefined) {
      s = { id, minutes: 0, count: 0 };
      schedules.set(id, s);
    }
    s.minutes += m;
    s.count += 1;
    for (const tag of tagsOfEvent(o.event)) {
      let t = tags.get(tag);
      if (t === undefined) {
        t = { tag, minutes: 0, count: 0 };
        tags.set(tag, t);
      }
      t.minutes += m;
      t.count += 1;
    }
    weekdays[o.start.getDay()] += m;
    states[stateOf(o, isDone, nowMs)] += 1;
  }

  const byShare = <T extends { minutes: number; count: number }>(a: T, b: T): number =>
    b.minutes - a.minutes || b.count - a.count;
  const first = normalWeekStart(weekStart);
  return {
    summary: summarizeWith(occurrences, isDone, tagsOfEvent),
    bySchedule: [...schedules.values()].sort(byShare),
    byTag: [...tags.values()].sort(byShare),
    byWeekday: Array.from({ length: 7 }, (_, i) => {
      const weekday = (first + i) % 7;
      return { weekday, minutes: Math.round(weekdays[weekday]) };
    }),
    ...states,
  };
}

/** How many events use each tag, most used first. */
export function tagCounts(events: readonly Event[]): TagCount[] {
  const counts = new Map<string, number>();
  for (const event of events) {
    const tags = event.tags;
    // Most events have no tag or one: no set made for them.
    if (!Array.isArray(tags) || tags.length === 0) continue;
    if (tags.length === 1) counts.set(tags[0], (counts.get(tags[0]) ?? 0) + 1);
    else for (const tag of tagsOf(event)) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  }
  return byCountThenTag(counts);
}

/** True for an empty filter, or when the event has one of the filter's tags. */
export function matchesTagFilter(event: Event, filter: readonly string[]): boolean {
  if (filter.length === 0) return true;
  return Array.isArray(event.tags) && event.tags.some((tag) => filter.includes(tag));
}
