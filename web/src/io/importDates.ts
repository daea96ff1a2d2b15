// Dates and times as people type them into Russian and English spreadsheets.
// Every reader answers null for what it cannot read; nothing here throws.
import { dayFractionMinutes, parseTimeText, type TimeParts } from "../model/clockTimes";

/** A real calendar date; m is 1 to 12. */
export interface DateParts {
  readonly y: number;
  readonly m: number;
  readonly d: number;
}

export interface DateTimeParts {
  readonly date: DateParts;
  readonly time: TimeParts | null;
}

/** First three letters of a month name to its number. */
export const MONTH_STEMS: Readonly<Record<string, number>> = Object.freeze({
  янв: 1,
  фев: 2,
  мар: 3,
  апр: 4,
  мая: 5,
  май: 5,
  июн: 6,
  июл: 7,
  авг: 8,
  сен: 9,
  окт: 10,
  ноя: 11,
  дек: 12,
  jan: 1,
  feb: 2,
  mar: 3,
  apr: 4,
  may: 5,
  jun: 6,
  jul: 7,
  aug: 8,
  sep: 9,
  oct: 10,
  nov: 11,
  dec: 12,
});

/** Year, month and day as a real date; a two-digit year is taken as 20xx. */
export function makeDateParts(y: number, m: number, d: number): DateParts | null {
  if (!Number.isInteger(y) || !Number.isInteger(m) || !Number.isInteger(d)) return null;
  const year = y < 100 ? y + 2000 : y;
  const probe = new Date(2000, 0, 1);
  probe.setFullYear(year, m - 1, d);
  if (probe.getFullYear() !== year || probe.getMonth() !== m - 1 || probe.getDate() !== d) return null;
  return { y: year, m, d };
}

// Day 0 of spreadsheet serials; serial 1 is 31 December 1899.
const SERIAL_EPOCH = Date.UTC(1899, 11, 30);

/** Date and time of a spreadsheet serial number; null when it is no finite date. */
export function excelSerialToDateTime(serial: number): DateTimeParts | null {
  if (!Number.isFinite(serial)) return null;
  const whole = Math.floor(serial);
  const day = new Date(SERIAL_EPOCH + whole * 86_400_000);
  if (Number.isNaN(day.getTime())) return null;
  // A fraction that rounds up to a full day stays on the same date at 00:00.
  const minutes = dayFractionMinutes(serial - whole);
  return {
    date: { y: day.getUTCFullYear(), m: day.getUTCMonth() + 1, d: day.getUTCDate() },
    time: { h: Math.floor(minutes / 60), min: minutes % 60 },
  };
}

const YEAR_FIRST = /^(\d{4})[-./](\d{1,2})[-./](\d{1,2})/;
const DAY_FIRST = /^(\d{1,2})[./-](\d{1,2})(?:[./-](\d{2,4}))?(?!\d)/;
const DAY_MONTH_NAME = /^(\d{1,2})\s+([a-zа-яё]+)\.?(?:\s+(\d{4}))?/u;
const SERIAL = /^\d{5}(?:\.\d+)?$/;

function dateText(text: string): string {
  return String(text ?? "")
    .trim()
    .toLowerCase()
    .replace(/\s+г\.?$/u, "");
}

/**
 * A date such as 27.10.2026, 2026-10-27, 27 октября or 1 May 2026; day
 * first, or month first (7/4/2009) when `monthFirst` says its column is so.
 */
export function parseDateText(
  text: string,
  defaultYear: number = new Date().getFullYear(),
  monthFirst = false,
): DateParts | null {
  const t = dateText(text);
  if (t === "") return null;
  let m = YEAR_FIRST.exec(t);
  if (m) return makeDateParts(Number(m[1]), Number(m[2]), Number(m[3]));
  m = DAY_FIRST.exec(t);
  if (m) {
    const [day, month] = monthFirst ? [m[2], m[1]] : [m[1], m[2]];
    return makeDateParts(m[3] === undefined ? defaultYear : Number(m[3]), Number(month), Number(day));
  }
  m = DAY_MONTH_NAME.exec(t);
  if (m) {
    const stem = m[2].slice(0, 3);
    // An unknown word may still be something else, so fall through.
    if (Object.hasOwn(MONTH_STEMS, stem)) {
      return makeDateParts(m[3] === undefined ? defaultYear : Number(m[3]), MONTH_STEMS[stem], Number(m[1]));
    }
  }
  if (SERIAL.test(t)) return excelSerialToDateTime(Number(t))?.date ?? null;
  return null;
}

/**
 * Whether a column's own values prove it writes the month first, as US
 * programs do: one of its dates reads only so (2/14/2009) and none has a
 * first number above 12. Without such proof the first number is the day.
 */
export function provesMonthFirst(values: readonly string[], defaultYear: number = new Date().getFullYear()): boolean {
  let proof = false;
  for (const value of values) {
    const t = dateText(value);
    const m = YEAR_FIRST.test(t) ? null : DAY_FIRST.exec(t);
    if (m === null) continue;
    if (Number(m[1]) > 12) return false;
    if (Number(m[2]) > 12 && parseDateText(t, defaultYear, true) !== null) proof = true;
  }
  return proof;
}

const WITH_SECONDS = /^(\d{1,2}:\d{2}):[0-5]\d(\s*[ap]m)?$/i;

/**
 * A time in a table cell: what `parseTimeText` reads, and the HH:MM:SS that
 * spreadsheets and timetable exports write, its seconds dropped.
 */
export function parseCellTime(text: string): TimeParts | null {
  const t = String(text ?? "").trim();
  const m = WITH_SECONDS.exec(t);
  return parseTimeText(m ? m[1] + (m[2] ?? "") : t);
}

const RANGE_SPLIT = /\s*[–—-]\s*|\s+до\s+/iu;

/** A single time as [time, null], or a range such as 9:00–10:30 or 9 до 10. */
export function parseTimeRange(text: string): [TimeParts, TimeParts | null] | null {
  const t = String(text ?? "").trim();
  const single = parseCellTime(t);
  // A single time wins, so 9-10 is 9:10 and not a range.
  if (single) return [single, null];
  const pieces = t.split(RANGE_SPLIT).filter((p) => p.trim() !== "");
  if (pieces.length !== 2) return null;
  const start = parseCellTime(pieces[0]);
  const end = parseCellTime(pieces[1]);
  return start && end ? [start, end] : null;
}

const SERIAL_WITH_FRACTION = /^\d{5}\.\d+$/;
const DATE_THEN_TIME = /^(.+?)[\sTt,]+(\d{1,2}[:.]\d{2}(?::[0-5]\d)?(?:\s?[ap]m)?)$/i;

/** A date with an optional time at its end, or a spreadsheet serial. */
export function parseDateTimeText(
  text: string,
  defaultYear: number = new Date().getFullYear(),
  monthFirst = false,
): DateTimeParts | null {
  const t = String(text ?? "").trim();
  if (SERIAL_WITH_FRACTION.test(t)) return excelSerialToDateTime(Number(t));
  const m = DATE_THEN_TIME.exec(t);
  if (m) {
    const date = parseDateText(m[1], defaultYear, monthFirst);
    const time = parseCellTime(m[2]);
    if (date && time) return { date, time };
  }
  const date = parseDateText(t, defaultYear, monthFirst);
  return date ? { date, time: null } : null;
}
