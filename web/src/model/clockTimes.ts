// Clock times as text: the stored "HH:mm" (two ASCII digits each, 00:00 to
// 23:59) and the ways people and spreadsheets write one (9, 9:30, 0930,
// 9ч30, 9:30 pm, a day fraction). Every reader answers null (or -1) for what
// it cannot read; nothing here throws.

/** Hours 0 to 23 and minutes 0 to 59. */
export interface TimeParts {
  readonly h: number;
  readonly min: number;
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/** The number of the ASCII digits at [from, from + count), or -1 when any is no digit. */
export function digitsAt(text: string, from: number, count: number): number {
  let n = 0;
  for (let i = from; i < from + count; i++) {
    const c = text.charCodeAt(i) - 48;
    if (!(c >= 0 && c <= 9)) return -1;
    n = n * 10 + c;
  }
  return n;
}

/**
 * Minutes after midnight of the "HH:mm" that stands at `from` in the text, or
 * -1. Read character by character: the expansion reads the times of
 * thousands of records on a load.
 */
export function clockMinutesAt(text: string, from: number): number {
  if (text.charCodeAt(from + 2) !== 58) return -1; // ":"
  const h = digitsAt(text, from, 2);
  const min = digitsAt(text, from + 3, 2);
  return h < 0 || min < 0 || h > 23 || min > 59 ? -1 : h * 60 + min;
}

/** Minutes after midnight of a text that is exactly "HH:mm", or null for anything else. */
export function timeMinutes(value: unknown): number | null {
  if (typeof value !== "string" || value.length !== 5) return null;
  const minutes = clockMinutesAt(value, 0);
  return minutes < 0 ? null : minutes;
}

/** "HH:mm" of minutes after midnight, rounded and taken around the clock. */
export function timeText(minutes: number): string {
  const m = ((Math.round(minutes) % 1440) + 1440) % 1440;
  return `${pad2(Math.floor(m / 60))}:${pad2(m % 60)}`;
}

/** Minutes after midnight of a spreadsheet's day fraction (0 to 1); one that rounds up to a full day is 00:00. */
export function dayFractionMinutes(fraction: number): number {
  return Math.round(fraction * 1440) % 1440;
}

const DAY_FRACTION = /^0?\.\d+$/;
const CLOCK = /^(\d{1,2})(?:[:.\-hч] ?(\d{2}))?\s*(am|pm|ч)?\.?$/u;
const FOUR_DIGITS = /^(\d{2})(\d{2})$/;

/** A time as typed: 9, 9:30, 9.30, 9ч30, 0930, 9:30 pm or a day fraction; 24 is midnight. */
export function parseTimeText(text: string): TimeParts | null {
  const t = String(text ?? "")
    .trim()
    .toLowerCase();
  if (t === "") return null;
  if (DAY_FRACTION.test(t)) {
    const minutes = dayFractionMinutes(Number(t));
    return { h: Math.floor(minutes / 60), min: minutes % 60 };
  }
  let h: number;
  let min: number;
  let mark: string | undefined;
  const clock = CLOCK.exec(t);
  const four = clock ? null : FOUR_DIGITS.exec(t);
  if (clock) {
    h = Number(clock[1]);
    min = clock[2] === undefined ? 0 : Number(clock[2]);
    mark = clock[3];
  } else if (four) {
    h = Number(four[1]);
    min = Number(four[2]);
  } else {
    return null;
  }
  if (mark === "pm" && h < 12) h += 12;
  else if (mark === "am" && h === 12) h = 0;
  if (h > 24 || min > 59) return null;
  return { h: h === 24 ? 0 : h, min };
}
