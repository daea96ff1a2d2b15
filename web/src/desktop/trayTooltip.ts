// The tray tooltip: the product name, what is on now (or the focus timer),
// and what comes next, within what a tray tooltip holds.
import type { Dictionary } from "../i18n/dictionary";
import { dayStart, formatTime, localDayNumber } from "../model/dates";
import { expandEvents } from "../model/expansion";
import type { Event } from "../model/records";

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

export function composeTrayTooltip({ events, now, timeFormat, focusLine, text }: TooltipInput): string {
  const today = localDayNumber(now);
  const occurrences = expandEvents(events, dayStart(today), dayStart(today + 2)).filter((o) => !o.event.allDay);
  const t = now.getTime();
  const current = occurrences.find((o) => o.start.getTime() <= t && t < o.end.getTime());
  const next = occurrences.find((o) => o.start.getTime() > t);
  const lines = [text.app.name];
  if (focusLine !== null) lines.push(focusLine);
  else if (current) lines.push(text.tray.now(current.event.title, formatTime(current.end, timeFormat)));
  else lines.push(text.tray.free);
  if (next) lines.push(text.tray.next(next.event.title, formatTime(next.start, timeFormat)));
  return cutUtf16(lines.join("\n"));
}
