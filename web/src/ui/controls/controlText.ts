// The parsing and clamping behind the form controls, apart from their looks.
import { addDays, addMonths, startOfDay, startOfMonth } from "date-fns";
import { parseTimeText, timeMinutes, timeText } from "../../model/clockTimes";
import { formatTime, parseDate } from "../../model/dates";
import type { TagCount } from "../../model/statistics";

// ---- times ----

/** 00:00, 00:15, … 23:45. */
export const quarterHourTimes: readonly string[] = Object.freeze(
  Array.from({ length: 96 }, (_, i) => timeText(i * 15)),
);

/** The slot nearest to a time; the first slot for a value that is no time. */
export function nearestSlotIndex(value: string): number {
  const minutes = timeMinutes(value);
  return minutes === null ? 0 : Math.round(minutes / 15) % 96;
}

/** A typed time as "HH:MM", or null when it cannot be read (25, 12:75, letters). */
export function readTypedTime(text: string): string | null {
  const parts = parseTimeText(text);
  return parts ? timeText(parts.h * 60 + parts.min) : null;
}

/** "14:30" or "2:30 PM" by the time format; a value that is no time is shown as it is. */
export function displayTime(value: string, timeFormat: string): string {
  const minutes = timeMinutes(value);
  if (minutes === null) return value;
  return formatTime(new Date(2000, 0, 1, 0, minutes), timeFormat);
}

// ---- numbers ----

/** Rounded; 0 or no number becomes min; then kept within min..max. */
export function clampStepper(value: number, min: number, max: number): number {
  const n = Math.round(value);
  const v = n === 0 || !Number.isFinite(n) ? min : n;
  return Math.min(max, Math.max(min, v));
}

/** The digits of a typed text, every other character dropped ("" when none). */
export function digitsOf(text: string): string {
  return text.replace(/\D+/g, "");
}

/** A typed text's number within the bounds: empty and 0 become min. */
export function stepperValueOf(text: string, min: number, max: number): number {
  const digits = digitsOf(text);
  return clampStepper(digits === "" ? 0 : Number(digits), min, max);
}

// ---- dates ----

/** The local day a "yyyy-MM-dd" text names, or null when it names none (2025-02-30). */
export function dayOfText(text: string): Date | null {
  const day = parseDate(text);
  return Number.isNaN(day.getTime()) ? null : day;
}

/** 42 days from the first day of the week (0 Sunday, 1 Monday) that holds the month's 1st. */
export function calendarDays(month: Date, weekStart: number): Date[] {
  const first = startOfMonth(month);
  const start = addDays(first, -((first.getDay() - weekStart + 7) % 7));
  return Array.from({ length: 42 }, (_, i) => addDays(start, i));
}

/** The day a key moves the calendar's focus to, or null for other keys. */
export function movedFocus(day: Date, key: string): Date | null {
  switch (key) {
    case "ArrowLeft":
      return addDays(day, -1);
    case "ArrowRight":
      return addDays(day, 1);
    case "ArrowUp":
      return addDays(day, -7);
    case "ArrowDown":
      return addDays(day, 7);
    case "PageUp":
      return addMonths(day, -1);
    case "PageDown":
      return addMonths(day, 1);
    default:
      return null;
  }
}

export function isBeforeDay(day: Date, min: Date | null | undefined): boolean {
  return min !== null && min !== undefined && day.getTime() < startOfDay(min).getTime();
}

/** A safe week start: 0 (Sunday) stays, anything else is Monday. */
export function weekStartOf(value: unknown): number {
  return value === 0 ? 0 : 1;
}

// ---- tags ----

/** The typed text as a search: trimmed, one leading "#" dropped, lower-cased. */
export function tagQuery(text: string): string {
  return text.trim().replace(/^#/, "").toLowerCase();
}

/** A tag as stored: no leading "#", no commas, no outer spaces. */
export function cleanTag(text: string): string {
  return text.trim().replace(/^#/, "").replace(/,/g, "").trim();
}

/** The list with the tag appended, or the very list when it is blank or already there. */
export function withTag(list: readonly string[], text: string): readonly string[] {
  const tag = cleanTag(text);
  return tag === "" || list.includes(tag) ? list : [...list, tag];
}

/** Typed text holding commas: every piece before the last comma is added, the rest stays typed. */
export function splitTyped(list: readonly string[], text: string): { list: readonly string[]; rest: string } {
  const pieces = text.split(",");
  if (pieces.length === 1) return { list, rest: text };
  const rest = pieces.pop() ?? "";
  return { list: pieces.reduce(withTag, list), rest };
}

export const MAX_SUGGESTIONS = 8;

/** Tags not yet chosen: those starting with the query, then those containing it, at most eight. */
export function tagSuggestions(suggestions: readonly TagCount[], chosen: readonly string[], query: string): TagCount[] {
  const open = suggestions.filter(([tag]) => !chosen.includes(tag));
  if (query === "") return open.slice(0, MAX_SUGGESTIONS);
  const lower = (tag: string) => tag.toLowerCase();
  const starts = open.filter(([tag]) => lower(tag).startsWith(query));
  const contains = open.filter(([tag]) => !lower(tag).startsWith(query) && lower(tag).includes(query));
  return [...starts, ...contains].slice(0, MAX_SUGGESTIONS);
}
