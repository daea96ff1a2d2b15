// The tray tooltip: the product name, what is on now (or the focus timer),
// and what comes next, within what a tray tooltip holds.
import type { Dictionary } from "../i18n/dictionary";
import { dayStart, formatDateTime, formatTime, localDayNumber } from "../model/dates";
import { expandEvent } from "../model/expansion";
import type { Event, Occurrence } from "../model/records";

export const TOOLTIP_MAX_UNITS = 127;

/**
 * The first `max` UTF-16 units; a cut that would keep only the first half of
 * a two-unit character drops that half too.
 */
export function cutUtf16(text: string, max: number = TOOLTIP_MAX_UNITS): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  const end = last >= 0xd800 && last <= 0xdbff ? max - 1 : max;
  return text.slice(0, end);
}

export interface TooltipInput {
  /** Events of the visible schedules. */
  readonly events: readonly Event[];
  readonly now: Date;
  readonly timeFormat: string;
  /** The focus timer's line while a session exists. */
  readonly focusLine: string | null;
  readonly text: Pick<Dictionary, "app" | "tray">;
}

const collator = new Intl.Collator();

// The order of the expansion (start, then title, then list order), kept by a
// scan for the two occurrences needed instead of ordering them all: with
// thousands of events the full order is what costs.
function before(a: Occurrence, ai: number, b: Occurrence | null, bi: number): boolean {
  if (b === null) return true;
  const d = a.start.getTime() - b.start.getTime();
  if (d !== 0) return d < 0;
  const c = collator.compare(a.event.title, b.event.title);
  return c !== 0 ? c < 0 : ai < bi;
}

/**
 * What the tooltip shows of the events at `now`: the current and the next
 * occurrence of today and tomorrow, and `until`, the first moment either can
 * change (an occurrence's start or end, or the next day).
 */
export interface TooltipDay {
  readonly current: Occurrence | null;
  readonly next: Occurrence | null;
  readonly until: number;
}

export function scanTooltipDay(events: readonly Event[], now: Date): TooltipDay {
  const today = localDayNumber(now);
  const from = dayStart(today);
  const to = dayStart(today + 2);
  const t = now.getTime();
  let current: Occurrence | null = null;
  let next: Occurrence | null = null;
  let currentAt = 0;
  let nextAt = 0;
  let until = dayStart(today + 1).getTime();
  // Wall-clock texts order like their moments: most events are ruled out
  // by two comparisons, without being read.
  const fromText = formatDateTime(from);
  const toText = formatDateTime(to);
  const fromDay = fromText.slice(0, 10);
  events.forEach((event, i) => {
    if (event.allDay || event.start >= toText) return;
    const r = event.recurrence;
    if (r?.kind === "none" ? event.end < fromText : typeof r?.until === "string" && r.until < fromDay) return;
    for (const o of expandEvent(event, from, to)) {
      const s = o.start.getTime();
      const e = o.end.getTime();
      if (s > t) until = Math.min(until, s);
      else if (e > t) until = Math.min(until, e);
      if (s <= t && t < e) {
        if (before(o, i, current, currentAt)) [current, currentAt] = [o, i];
      } else if (s > t && before(o, i, next, nextAt)) [next, nextAt] = [o, i];
    }
  });
  return { current, next, until };
}

export function tooltipText(
  day: TooltipDay,
  { timeFormat, focusLine, text }: Omit<TooltipInput, "events" | "now">,
): string {
  const lines = [text.app.name];
  if (focusLine !== null) lines.push(focusLine);
  else if (day.current) lines.push(text.tray.now(day.current.event.title, formatTime(day.current.end, timeFormat)));
  else lines.push(text.tray.free);
  if (day.next) lines.push(text.tray.next(day.next.event.title, formatTime(day.next.start, timeFormat)));
  return cutUtf16(lines.join("\n"));
}

export function composeTrayTooltip({ events, now, ...rest }: TooltipInput): string {
  return tooltipText(scanTooltipDay(events, now), rest);
}
