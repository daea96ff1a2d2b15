// From the week's occurrences to what the time grid draws: one segment per
// occurrence and shown day, clipped to the visible hours, and the side-by-side
// layout of overlapping segments.
import { addDays } from "date-fns";
import { formatDate } from "../../model/dates";
import type { Occurrence } from "../../model/records";
import { partitionPoint } from "../../ui/partitionPoint";

/** The grid's constants, in CSS pixels and minutes. */
export const HOUR_PX = 64;
export const STEP_MIN = 15;
export const GUTTER_PX = 60;
export const DRAG_THRESHOLD_PX = 4;
export const NOW_REFRESH_MS = 30_000;

export interface ShownDay {
  /** Column number among the shown days. */
  readonly index: number;
  /** Local midnight. */
  readonly date: Date;
  /** "yyyy-MM-dd". */
  readonly text: string;
}

/** The seven days from the week start, without Saturday and Sunday when weekends are hidden. */
export function shownDays(weekStart: Date, hideWeekends: boolean): ShownDay[] {
  const out: ShownDay[] = [];
  for (let i = 0; i < 7; i++) {
    const date = addDays(weekStart, i);
    const wd = date.getDay();
    if (hideWeekends && (wd === 0 || wd === 6)) continue;
    out.push({ index: out.length, date, text: formatDate(date) });
  }
  return out;
}

export interface Segment {
  readonly occ: Occurrence;
  /** Index of the shown day. */
  readonly day: number;
  /** Minutes from the day's midnight (or, once clipped, from the start hour). */
  readonly startMin: number;
  readonly endMin: number;
}

const MINUTE_MS = 60_000;

/** One segment per timed occurrence and shown day it touches, in occurrence order per day. */
export function daySegments(occurrences: readonly Occurrence[], days: readonly ShownDay[]): Segment[] {
  const out: Segment[] = [];
  for (const day of days) {
    const dayStart = day.date.getTime();
    const dayEnd = addDays(day.date, 1).getTime();
    for (const occ of occurrences) {
      if (occ.event.allDay) continue;
      const s = occ.start.getTime();
      const e = occ.end.getTime();
      const from = Math.max(s, dayStart);
      const to = Math.min(e, dayEnd);
      const zeroLengthHere = s === e && s >= dayStart && s < dayEnd;
      if (from < to || zeroLengthHere) {
        out.push({
          occ,
          day: day.index,
          startMin: (from - dayStart) / MINUTE_MS,
          endMin: (Math.max(from, to) - dayStart) / MINUTE_MS,
        });
      }
    }
  }
  return out;
}

export interface HiddenCounts {
  before: number;
  after: number;
}

export interface ClippedWeek {
  /** Segments inside the visible hours, minute 0 being the start hour. */
  readonly visible: Segment[];
  /** Per shown day index: segments wholly before or after the visible hours. */
  readonly hidden: HiddenCounts[];
}

export function clipToHours(
  segments: readonly Segment[],
  dayCount: number,
  startHour: number,
  endHour: number,
): ClippedWeek {
  const lo = startHour * 60;
  const hi = endHour * 60;
  const hidden = Array.from({ length: dayCount }, () => ({ before: 0, after: 0 }));
  const visible: Segment[] = [];
  for (const seg of segments) {
    const counts = hidden[seg.day];
    // A zero-length segment right at the start hour lies on the grid's top
    // edge, so it is drawn (at midnight with the default hours it would
    // otherwise never show).
    const onTopEdge = seg.startMin === seg.endMin && seg.startMin === lo;
    if (seg.endMin <= lo && !onTopEdge) {
      if (counts) counts.before += 1;
    } else if (seg.startMin >= hi) {
      if (counts) counts.after += 1;
    } else {
      visible.push({ ...seg, startMin: Math.max(seg.startMin, lo) - lo, endMin: Math.min(seg.endMin, hi) - lo });
    }
  }
  return { visible, hidden };
}

/** The same occurrence objects at the same minutes of the same days, in the same order. */
export function sameSegments(a: readonly Segment[], b: readonly Segment[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i];
    const y = b[i];
    if (x.occ !== y.occ || x.day !== y.day || x.startMin !== y.startMin || x.endMin !== y.endMin) return false;
  }
  return true;
}

export interface Slot {
  /** Column inside the cluster, from 0. */
  readonly col: number;
  /** Columns covered, at least 1. */
  readonly span: number;
  /** Columns of the cluster. */
  readonly cols: number;
}

export function segmentId(seg: Segment): string {
  return `${seg.occ.key}@${seg.day}`;
}

/**
 * Side-by-side slots for the segments of one day column. Every segment takes
 * at least one step of height in the layout, so very short ones still get a
 * column; a segment then spreads right over columns that are free beside it.
 */
export function layoutColumns(segments: readonly Segment[]): Map<string, Slot> {
  const visualEnd = (s: Segment) => Math.max(s.endMin, s.startMin + STEP_MIN);
  // Stable sort: segments equal in start and end keep the occurrence order.
  const sorted = segments
    .map((seg, i) => ({ seg, i }))
    .sort((a, b) => a.seg.startMin - b.seg.startMin || b.seg.endMin - a.seg.endMin || a.i - b.i)
    .map((x) => x.seg);
  const slots = new Map<string, Slot>();

  let cluster: Array<{ seg: Segment; col: number }> = [];
  // The segments of each column in start order; they never overlap each
  // other, so one binary search tells whether a column is free beside a segment.
  let columns: Segment[][] = [];
  let clusterEnd = -Infinity;

  const columnFreeBeside = (column: readonly Segment[], seg: Segment): boolean => {
    const lo = partitionPoint(column.length, (i) => visualEnd(column[i]) <= seg.startMin);
    // The first one that ends after the segment starts must also start after it ends.
    return lo === column.length || column[lo].startMin >= visualEnd(seg);
  };

  const close = () => {
    const cols = columns.length;
    for (const { seg, col } of cluster) {
      let span = 1;
      while (col + span < cols && columnFreeBeside(columns[col + span], seg)) span += 1;
      slots.set(segmentId(seg), { col, span, cols });
    }
    cluster = [];
    columns = [];
    clusterEnd = -Infinity;
  };

  for (const seg of sorted) {
    if (cluster.length > 0 && seg.startMin >= clusterEnd) close();
    let col = columns.findIndex((c) => visualEnd(c[c.length - 1]) <= seg.startMin);
    if (col === -1) {
      col = columns.length;
      columns.push([]);
    }
    columns[col].push(seg);
    cluster.push({ seg, col });
    clusterEnd = Math.max(clusterEnd, visualEnd(seg));
  }
  close();
  return slots;
}

/**
 * All-day occurrences shown on a day: those that start before the next
 * midnight and still run after this one. An end exactly at this day's
 * midnight belongs to the day before (as in the Month view); a zero-length
 * one shows on its own day.
 */
export function allDayOnDay(occurrences: readonly Occurrence[], day: Date): Occurrence[] {
  const dayStart = day.getTime();
  const next = addDays(day, 1).getTime();
  return occurrences.filter((o) => {
    if (!o.event.allDay) return false;
    const s = o.start.getTime();
    const e = o.end.getTime();
    return s < next && (e > dayStart || (s >= dayStart && s === e));
  });
}
