// The events the palette lists, in its order, expanding next occurrences
// only as far as the order needs: a one-letter query can match thousands of
// events, of which 30 are shown.
import { DAY_MS, localDayNumber, parseDateTime, wallClockOf } from "../../model/dates";
import { NEXT_OCCURRENCE_DAYS, nextOccurrence } from "../../model/expansion";
import type { Event, Occurrence } from "../../model/records";
import { readRule } from "../../model/recurrence";

export interface ListedEvent {
  readonly event: Event;
  /** The next occurrence from now (one in progress counts), or null when none within 400 days. */
  readonly next: Occurrence | null;
  /** The next occurrence's start, else the event's own start. */
  readonly moment: Date;
}

// A daylight-saving change moves an occurrence by an hour at most; bounds keep that much room.
const SLACK_MS = 2 * 3_600_000;

// Next occurrences of immutable records, valid while `now` stays inside the remembered span.
const remembered = new WeakMap<Event, { from: number; until: number; next: Occurrence | null }>();

function nextOf(event: Event, now: Date): Occurrence | null {
  const t = now.getTime();
  const hit = remembered.get(event);
  if (hit && t >= hit.from && t < hit.until) return hit.next;
  const next = nextOccurrence(event, now, NEXT_OCCURRENCE_DAYS);
  // Later moments give the same answer until that occurrence ends; no answer holds for a minute.
  remembered.set(event, { from: t, until: next ? next.end.getTime() : t + 60_000, next });
  return next;
}

/** What the order needs of an event apart from the time: read once per record. */
interface Timing {
  readonly once: boolean;
  /** The first start, NaN when unreadable. */
  readonly start: number;
  /** One-off events: the end. */
  readonly end: number;
  /** Wall-clock length, NaN when unreadable. */
  readonly length: number;
  readonly untilDay: number;
  readonly spanDays: number;
}

const timings = new WeakMap<Event, Timing>();

function timingOf(event: Event): Timing {
  let t = timings.get(event);
  if (t === undefined) {
    const rule = readRule(event.recurrence);
    const length = wallClockOf(event.end) - wallClockOf(event.start);
    t = {
      once: rule.kind === "once",
      start: parseDateTime(event.start).getTime(),
      end: parseDateTime(event.end).getTime(),
      length,
      untilDay: rule.kind === "once" ? Number.NaN : rule.untilDay,
      spanDays: Number.isFinite(length) ? Math.ceil(Math.max(0, length) / DAY_MS) : 0,
    };
    timings.set(event, t);
  }
  return t;
}

/** True when the event surely has no occurrence running at or after now: it ended well before. */
function surelyOver(t: Timing, nowMs: number, today: number): boolean {
  if (t.once) return t.end + SLACK_MS < nowMs;
  return t.untilDay + t.spanDays + 1 < today;
}

/** A start no occurrence running at or after now can precede. */
function lowerBound(t: Timing, nowMs: number): number {
  const running = Number.isFinite(t.length) ? nowMs - Math.max(0, t.length) - SLACK_MS : Number.NEGATIVE_INFINITY;
  return Number.isNaN(t.start) ? running : Math.max(t.start, running);
}

interface Entry {
  key: number;
  index: number;
  /** Resolved: `next` is the event's real next occurrence. */
  next: Occurrence | null | undefined;
}

// A binary min-heap by key, then list order.
class Heap {
  private readonly items: Entry[] = [];
  get size(): number {
    return this.items.length;
  }
  private less(a: Entry, b: Entry): boolean {
    return a.key < b.key || (a.key === b.key && a.index < b.index);
  }
  push(e: Entry): void {
    const h = this.items;
    h.push(e);
    let i = h.length - 1;
    while (i > 0) {
      const p = (i - 1) >> 1;
      if (!this.less(h[i], h[p])) break;
      [h[i], h[p]] = [h[p], h[i]];
      i = p;
    }
  }
  pop(): Entry | undefined {
    const h = this.items;
    const top = h[0];
    const last = h.pop();
    if (h.length > 0 && last) {
      h[0] = last;
      let i = 0;
      for (;;) {
        const l = 2 * i + 1;
        const r = l + 1;
        let m = i;
        if (l < h.length && this.less(h[l], h[m])) m = l;
        if (r < h.length && this.less(h[r], h[m])) m = r;
        if (m === i) break;
        [h[i], h[m]] = [h[m], h[i]];
        i = m;
      }
    }
    return top;
  }
}

/**
 * The first `limit` of the events in the palette's order: those with a next
 * occurrence by its start, then those without by their own start; list order
 * breaks ties.
 */
export function orderByNextOccurrence(events: readonly Event[], now: Date, limit: number): ListedEvent[] {
  const nowMs = now.getTime();
  const today = localDayNumber(now);
  const heap = new Heap();
  const over: number[] = [];
  events.forEach((event, index) => {
    const t = timingOf(event);
    if (surelyOver(t, nowMs, today)) over.push(index);
    else heap.push({ key: lowerBound(t, nowMs), index, next: undefined });
  });

  const out: ListedEvent[] = [];
  while (out.length < limit && heap.size > 0) {
    const entry = heap.pop()!;
    if (entry.next === undefined) {
      const next = nextOf(events[entry.index], now);
      if (next === null) over.push(entry.index);
      else heap.push({ key: next.start.getTime(), index: entry.index, next });
      continue;
    }
    out.push({ event: events[entry.index], next: entry.next, moment: entry.next!.start });
  }
  if (out.length >= limit) return out;

  const ownStart = (i: number) => {
    const t = timingOf(events[i]).start;
    return Number.isNaN(t) ? Number.POSITIVE_INFINITY : t;
  };
  over.sort((a, b) => ownStart(a) - ownStart(b) || a - b);
  for (const index of over.slice(0, limit - out.length)) {
    out.push({ event: events[index], next: null, moment: parseDateTime(events[index].start) });
  }
  return out;
}
