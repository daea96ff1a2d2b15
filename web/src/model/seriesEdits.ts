// Series edits: split one occurrence off a series, apply an edit of one
// occurrence to the whole series, move a whole series. Pure: the caller stamps
// ids and time stamps and saves.

import {
  DAY_MS,
  MINUTE_MS,
  dayNumberOf,
  formatDateTime,
  localDayNumber,
  minutesOfDay,
  parseDateTime,
  wallClockOf,
  wallClockText,
  weekdayOfDay,
} from "./dates";
import { addException, shiftMarks, withDone, withSummary } from "./marks";
import type { Event, EventDraft, Recurrence } from "./records";
import { isWeekday, mondayOffset, readRule, recurrenceJson, sameRule, shiftRecurrence } from "./recurrence";

/** Draft fields in record order: an event without id and time stamps. */
const DRAFT_FIELDS = [
  "scheduleId",
  "title",
  "start",
  "end",
  "allDay",
  "recurrence",
  "location",
  "note",
  "url",
  "tags",
  "exceptions",
  "done",
  "summaries",
  "remindMin",
  "sourceKey",
] as const satisfies readonly (keyof EventDraft)[];

/**
 * The result of a whole-series edit. A weekly rule that repeats every two or
 * more weeks cannot always follow a move as one rule: when the move carries
 * some of its weekdays over the Sunday–Monday week boundary and not others,
 * those groups land in weeks of different parity. The series then keeps the
 * group of the edited occurrence and `extra` holds the rest as a new series
 * (to be stamped and saved beside it); otherwise `extra` is null.
 */
export interface SeriesParts {
  readonly series: Event;
  readonly extra: EventDraft | null;
}

/** Thrown by `moveSeries` and `applyToSeries` when the edit needs two series. */
export class SeriesSplitError extends Error {
  readonly parts: SeriesParts;
  constructor(parts: SeriesParts) {
    super("This move of the series needs it split in two; use the parts variant");
    this.name = "SeriesSplitError";
    this.parts = parts;
  }
}

function draftOf(source: EventDraft): EventDraft {
  const out: Record<string, unknown> = {};
  for (const field of DRAFT_FIELDS) out[field] = source[field];
  return out as unknown as EventDraft;
}

/** The absolute length of an event's stored start and end (ms, at least 0): what
 * every occurrence lasts, clock changes included; NaN when unreadable. */
function storedLength(event: EventDraft): number {
  return Math.max(0, parseDateTime(event.end).getTime() - parseDateTime(event.start).getTime());
}

/** The local end text of a start text and an absolute length. */
function endAfter(startText: string, length: number): string {
  return formatDateTime(new Date(parseDateTime(startText).getTime() + length));
}

/** The series' fields placed on the occurrence's day: its start time, and the
 * end the occurrence shows (the series' absolute length later, so over a clock
 * change its local end moves by the change). */
export function occurrenceDraft(event: Event, date: string): EventDraft {
  const draft = draftOf(event);
  const start = wallClockOf(event.start);
  const length = storedLength(event);
  const day = dayNumberOf(date);
  if (Number.isNaN(start) || Number.isNaN(length) || Number.isNaN(day)) return draft;
  const startText = wallClockText(day * DAY_MS + (start - Math.floor(start / DAY_MS) * DAY_MS));
  return { ...draft, start: startText, end: endAfter(startText, length) };
}

function markFree(draft: EventDraft): string {
  return DRAFT_FIELDS.filter((f) => f !== "done" && f !== "summaries")
    .map((f) => (f === "recurrence" ? recurrenceJson(draft.recurrence) : (JSON.stringify(draft[f]) ?? "")))
    .join("\u0000");
}

/** True when the drafts differ in anything but their done marks and summaries. */
export function changedApartFromMarks(a: EventDraft, b: EventDraft): boolean {
  return markFree(a) !== markFree(b);
}

/** Takes one occurrence out of a series; the edited draft becomes a one-off event
 * that carries the occurrence's done mark and summary to its new date. */
export function splitOccurrence(series: Event, date: string, draft: EventDraft): { series: Event; single: EventDraft } {
  const newDate = draft.start.slice(0, 10);
  const wasDone = Array.isArray(series.done) && series.done.includes(date);
  const summary = series.summaries && Object.hasOwn(series.summaries, date) ? series.summaries[date] : undefined;
  const rest = withSummary(withDone(addException(series, date), date, false), date, "");
  const single: EventDraft = {
    ...draftOf(draft),
    recurrence: { kind: "none" },
    exceptions: [],
    done: wasDone ? [newDate] : [],
    summaries: typeof summary === "string" ? Object.fromEntries([[newDate, summary]]) : {},
    sourceKey: null,
  };
  return { series: rest, single };
}

/**
 * The series with its start on `day` at `clock` minutes and its end `length`
 * absolute ms later. Occurrences last as long as the stored start and end lie
 * apart, so a length counted on the wall clock would gain or lose the hour of
 * a clock change between the new stored texts.
 */
function placed(base: Event, day: number, clock: number, length: number, recurrence: Recurrence): Event {
  const start = wallClockText(day * DAY_MS + clock * MINUTE_MS);
  return { ...base, start, end: endAfter(start, length), recurrence };
}

/** First occurrence day of a weekly rule's weekdays, or null when `until` comes first. */
function firstWeeklyDay(startDay: number, offsets: readonly number[], step: number, untilDay: number): number | null {
  const monday0 = startDay - mondayOffset(weekdayOfDay(startDay));
  for (const week of [0, step]) {
    for (const offset of offsets) {
      const day = monday0 + 7 * week + offset;
      if (day >= startDay) return day <= untilDay ? day : null;
    }
  }
  return null;
}

function marksWhere(event: Event, keep: (date: string) => boolean): Event {
  return {
    ...event,
    exceptions: (event.exceptions ?? []).filter(keep),
    done: (event.done ?? []).filter(keep),
    summaries: Object.fromEntries(Object.entries(event.summaries ?? {}).filter(([d]) => keep(d))),
  };
}

/**
 * Moves every occurrence of `base` n days, with the new start time and length.
 * `base` holds the series' start, rule and marks still unmoved; `startDay` is
 * the day its start names. `editedWeekday` picks the part that keeps the id.
 */
function shiftSeries(
  base: Event,
  startDay: number,
  n: number,
  clock: number,
  length: number,
  editedWeekday: number,
): SeriesParts {
  const plain = (): SeriesParts => ({
    series: shiftMarks(placed(base, startDay + n, clock, length, shiftRecurrence(base.recurrence, n)), n),
    extra: null,
  });
  const rule = readRule(base.recurrence);
  const r = ((n % 7) + 7) % 7;
  const weekly = base.recurrence;
  if (rule.kind !== "weekly" || rule.step < 2 || r === 0 || weekly.kind !== "weekly") return plain();

  // A weekday whose Monday-based offset plus r reaches 7 lands in the next week.
  const wraps = (offset: number): boolean => offset + r >= 7;
  const startWraps = wraps(mondayOffset(weekdayOfDay(startDay)));
  const groups = [rule.offsets.filter((o) => !wraps(o)), rule.offsets.filter(wraps)]
    .filter((offsets) => offsets.length > 0)
    .map((offsets) => ({ offsets, first: firstWeeklyDay(startDay, offsets, rule.step, rule.untilDay) }))
    .filter((g): g is { offsets: number[]; first: number } => g.first !== null);
  if (groups.length === 0) return plain();
  if (
    groups.length === 1 &&
    groups[0].offsets.length === rule.offsets.length &&
    wraps(groups[0].offsets[0]) === startWraps
  ) {
    return plain();
  }

  const part = (g: { offsets: readonly number[]; first: number }, marks: Event): Event => {
    const own = weekly.days.filter((d) => isWeekday(d) && g.offsets.includes(mondayOffset(d)));
    const until = weekly.until === undefined ? {} : { until: weekly.until };
    const rule1: Recurrence = { kind: "weekly", days: [...new Set(own)], interval: weekly.interval, ...until };
    // The week of the start decides the parity of the weeks, so the moved part
    // starts at its own first occurrence, which lies in a week of the series.
    return shiftMarks(placed(marks, g.first + n, clock, length, shiftRecurrence(rule1, n)), n);
  };
  if (groups.length === 1) return { series: part(groups[0], base), extra: null };

  const edited = mondayOffset(editedWeekday);
  const keepIndex = groups[1].offsets.includes(edited) ? 1 : 0;
  const kept = groups[keepIndex];
  const other = groups[1 - keepIndex];
  const inOther = (date: string): boolean => {
    const day = dayNumberOf(date);
    return !Number.isNaN(day) && other.offsets.includes(mondayOffset(weekdayOfDay(day)));
  };
  const series = part(
    kept,
    marksWhere(base, (d) => !inOther(d)),
  );
  const extra = part(other, marksWhere(base, inOther));
  return { series, extra: { ...draftOf(extra), sourceKey: null } };
}

function startDayOf(series: Event, fallback: number): number {
  const start = wallClockOf(series.start);
  return Number.isNaN(start) ? fallback : Math.floor(start / DAY_MS);
}

/** The series changed as one of its occurrences was edited into the draft. */
export function applyToSeriesParts(series: Event, occurrenceDate: string, draft: EventDraft): SeriesParts {
  const fromDay = dayNumberOf(occurrenceDate);
  const draftStart = wallClockOf(draft.start);
  // The edited occurrence's own length, as its texts name it on its day.
  const length = storedLength(draft);
  const toDay = Number.isNaN(draftStart) ? Number.NaN : Math.floor(draftStart / DAY_MS);
  const base: Event = {
    ...series,
    ...draftOf(draft),
    recurrence: series.recurrence,
    exceptions: series.exceptions,
    done: series.done,
    summaries: series.summaries,
    sourceKey: series.sourceKey,
  };
  if (Number.isNaN(fromDay) || Number.isNaN(length) || Number.isNaN(toDay)) {
    // Without readable dates nothing can be moved: keep the series' timing.
    return { series: { ...base, start: series.start, end: series.end }, extra: null };
  }
  const d = toDay - fromDay;
  const clock = (draftStart - toDay * DAY_MS) / MINUTE_MS;
  const startDay = startDayOf(series, fromDay);
  if (!sameRule(draft.recurrence, series.recurrence)) {
    // A rule the user changed is taken exactly as set.
    return { series: shiftMarks(placed(base, startDay + d, clock, length, draft.recurrence), d), extra: null };
  }
  return shiftSeries(base, startDay, d, clock, length, weekdayOfDay(fromDay));
}

/** The whole series moved as one occurrence was dragged; `duration` in ms. */
export function moveSeriesParts(series: Event, occurrenceStart: Date, newStart: Date, duration: number): SeriesParts {
  if (Number.isNaN(occurrenceStart.getTime()) || Number.isNaN(newStart.getTime())) return { series, extra: null };
  const fromDay = localDayNumber(occurrenceStart);
  const d = localDayNumber(newStart) - fromDay;
  const length = Number.isFinite(duration) ? Math.max(0, duration) : 0;
  return shiftSeries(series, startDayOf(series, fromDay), d, minutesOfDay(newStart), length, occurrenceStart.getDay());
}

function single(parts: SeriesParts): Event {
  if (parts.extra !== null) throw new SeriesSplitError(parts);
  return parts.series;
}

/** `applyToSeriesParts` for the common case of one resulting series; throws
 * `SeriesSplitError` (carrying both parts) when the edit needs two. */
export function applyToSeries(series: Event, occurrenceDate: string, draft: EventDraft): Event {
  return single(applyToSeriesParts(series, occurrenceDate, draft));
}

/** `moveSeriesParts` for the common case of one resulting series; throws
 * `SeriesSplitError` (carrying both parts) when the move needs two. */
export function moveSeries(series: Event, occurrenceStart: Date, newStart: Date, duration: number): Event {
  return single(moveSeriesParts(series, occurrenceStart, newStart, duration));
}
