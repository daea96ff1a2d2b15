// Text forms of dates and times, and the wall-clock arithmetic behind them.
//
// Stored texts are local wall-clock values without a zone. Arithmetic on them
// ("three days later", "the same length as that one") is done on the wall
// clock, encoded as UTC milliseconds, so it never depends on the machine's
// zone or on a daylight-saving change in between. Only the final step to a
// moment (a Date) uses local time.
import { clockMinutesAt, digitsAt } from "./clockTimes";

export const DAY_MS = 86_400_000;
export const MINUTE_MS = 60_000;

/** Wall-clock fields; month is 0-based as in Date. */
interface Fields {
  readonly y: number;
  readonly mo: number;
  readonly d: number;
  readonly h: number;
  readonly mi: number;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// The proleptic Gregorian calendar of Date, without making one: every
// expansion reads two texts per event.
function daysInMonth(y: number, mo: number): number {
  if (mo !== 1) return MONTH_DAYS[mo];
  return y % 4 === 0 && (y % 100 !== 0 || y % 400 === 0) ? 29 : 28;
}

/** Date.UTC without its mapping of years 0–99 to the 1900s. */
export function utcMs(y: number, mo: number, d: number, h = 0, mi = 0): number {
  if (y >= 100) return Date.UTC(y, mo, d, h, mi);
  const t = new Date(0);
  t.setUTCFullYear(y, mo, d);
  t.setUTCHours(h, mi, 0, 0);
  return t.getTime();
}

/** new Date(y, mo, d, h, mi) without its mapping of years 0–99. */
export function localMoment(y: number, mo: number, d: number, h = 0, mi = 0): Date {
  if (y >= 100) return new Date(y, mo, d, h, mi);
  const t = new Date(0);
  t.setFullYear(y, mo, d);
  t.setHours(h, mi, 0, 0);
  return t;
}

// Exactly "yyyy-MM-ddTHH:mm" (or "yyyy-MM-dd" without the time), ASCII digits,
// a real calendar day; read character by character and answered as its wall
// clock in UTC milliseconds (NaN when unreadable), without a record of the
// fields: the expansion reads both texts of thousands of fresh records on a load.
function readWall(text: unknown, withTime: boolean): number {
  if (typeof text !== "string" || text.length !== (withTime ? 16 : 10)) return Number.NaN;
  if (text.charCodeAt(4) !== 45 || text.charCodeAt(7) !== 45) return Number.NaN; // "-"
  if (withTime && text.charCodeAt(10) !== 84) return Number.NaN; // "T"
  const y = digitsAt(text, 0, 4);
  const mo = digitsAt(text, 5, 2) - 1;
  const d = digitsAt(text, 8, 2);
  const clock = withTime ? clockMinutesAt(text, 11) : 0;
  if (y < 0 || clock < 0) return Number.NaN;
  if (mo < 0 || mo > 11 || d < 1 || d > daysInMonth(y, mo)) return Number.NaN;
  return civilDay(y, mo, d) * DAY_MS + clock * MINUTE_MS;
}

/** Days since 1970-01-01 of a proleptic Gregorian date (years from 0; month 0-based), as utcMs gives. */
function civilDay(y: number, mo: number, d: number): number {
  // Years counted from March, so that the leap day is the last of its year.
  const year = mo < 2 ? y - 1 : y;
  const era = Math.floor(year / 400);
  const yearOfEra = year - era * 400;
  const dayOfYear = Math.floor((153 * ((mo + 10) % 12) + 2) / 5) + d - 1;
  return (
    era * 146_097 + yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear - 719_468
  );
}

/** The fields of a text that readWall accepts; null when it does not. */
function readFields(text: unknown, withTime: boolean): Fields | null {
  if (Number.isNaN(readWall(text, withTime))) return null;
  const t = text as string;
  const clock = withTime ? clockMinutesAt(t, 11) : 0;
  return {
    y: digitsAt(t, 0, 4),
    mo: digitsAt(t, 5, 2) - 1,
    d: digitsAt(t, 8, 2),
    h: Math.floor(clock / 60),
    mi: clock % 60,
  };
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

function pad4(n: number): string {
  return String(n).padStart(4, "0");
}

function assertValid(moment: Date): void {
  if (Number.isNaN(moment.getTime())) throw new RangeError("Invalid moment");
}

/** "yyyy-MM-dd'T'HH:mm" of a local moment; throws on an invalid moment. */
export function formatDateTime(moment: Date): string {
  return `${formatDate(moment)}T${pad2(moment.getHours())}:${pad2(moment.getMinutes())}`;
}

/** True for a real local date-time "yyyy-MM-dd'T'HH:mm" (2026-02-30T10:00 and 10:75 are not). */
export function isDateTimeText(value: unknown): value is string {
  return !Number.isNaN(readWall(value, true));
}

/** The local moment a date-time text names, or an invalid moment. */
export function parseDateTime(text: string): Date {
  const f = readFields(text, true);
  return f ? localMoment(f.y, f.mo, f.d, f.h, f.mi) : new Date(Number.NaN);
}

// The zone's offset (wall clock minus moment, in milliseconds) by day number, for the days
// that have one offset from midnight to midnight; null for a day a clock change falls in.
// Expansion turns thousands of wall clocks into moments per render, and working out the zone
// for each costs several times a lookup here.
const dayOffsets = new Map<number, number | null>();

/** The offset that holds all day on the day number, or null when the clock changes that day. */
export function steadyDayOffset(day: number): number | null {
  let offset = dayOffsets.get(day);
  if (offset === undefined) {
    const t = new Date(day * DAY_MS);
    const y = t.getUTCFullYear();
    const mo = t.getUTCMonth();
    const d = t.getUTCDate();
    // A midnight in a gap lands an hour late, so its day differs from the next one too.
    const first = day * DAY_MS - localMoment(y, mo, d).getTime();
    const next = (day + 1) * DAY_MS - localMoment(y, mo, d + 1).getTime();
    offset = first === next ? first : null;
    if (dayOffsets.size >= 20_000) dayOffsets.clear();
    dayOffsets.set(day, offset);
  }
  return offset;
}

/** The moment of a wall clock given in UTC milliseconds (as `localMoment` of its fields), in milliseconds. */
export function momentOfWall(wall: number): number {
  const offset = steadyDayOffset(Math.floor(wall / DAY_MS));
  if (offset !== null) return wall - offset;
  const t = new Date(wall);
  return localMoment(t.getUTCFullYear(), t.getUTCMonth(), t.getUTCDate(), t.getUTCHours(), t.getUTCMinutes()).getTime();
}

/** "yyyy-MM-dd" of the moment's local day; throws on an invalid moment. */
export function formatDate(moment: Date): string {
  assertValid(moment);
  return `${pad4(moment.getFullYear())}-${pad2(moment.getMonth() + 1)}-${pad2(moment.getDate())}`;
}

/** 00:00 local of the day a date text names, or an invalid moment. */
export function parseDate(text: string): Date {
  const f = readFields(text, false);
  return f ? localMoment(f.y, f.mo, f.d) : new Date(Number.NaN);
}

export function minutesOfDay(moment: Date): number {
  return moment.getHours() * 60 + moment.getMinutes();
}

function clock12(moment: Date, withMark: boolean): string {
  const h = moment.getHours();
  const text = `${h % 12 === 0 ? 12 : h % 12}:${pad2(moment.getMinutes())}`;
  return withMark ? `${text} ${h < 12 ? "AM" : "PM"}` : text;
}

/** "HH:mm" for the "24" format, "h:mm AM/PM" for any other. */
export function formatTime(moment: Date, timeFormat: string): string {
  assertValid(moment);
  if (timeFormat === "24") return `${pad2(moment.getHours())}:${pad2(moment.getMinutes())}`;
  return clock12(moment, true);
}

/** Two clock texts joined by an en dash; one AM/PM mark when both share a half-day. */
export function formatTimeRange(start: Date, end: Date, timeFormat: string): string {
  if (timeFormat === "24") return `${formatTime(start, "24")}–${formatTime(end, "24")}`;
  assertValid(start);
  assertValid(end);
  const sameHalf = start.getHours() < 12 === end.getHours() < 12;
  return `${clock12(start, !sameHalf)}–${clock12(end, true)}`;
}

/** Nearest multiple of step; halfway rounds toward positive infinity. */
export function roundToStep(value: number, step: number): number {
  if (!(step > 0) || !Number.isFinite(step)) return value;
  return Math.round(value / step) * step;
}

// ---- wall-clock arithmetic shared by the model ----

/** Wall clock of a date-time text as UTC milliseconds; NaN when unreadable. */
export function wallClockOf(text: string): number {
  return readWall(text, true);
}

/** Date-time text of a wall clock in UTC milliseconds. */
export function wallClockText(ms: number): string {
  const t = new Date(ms);
  return `${dateTextOfDay(Math.floor(ms / DAY_MS))}T${pad2(t.getUTCHours())}:${pad2(t.getUTCMinutes())}`;
}

/** Days since 1970-01-01 of a date text; NaN when unreadable. */
export function dayNumberOf(text: string): number {
  return readWall(text, false) / DAY_MS;
}

export function dateTextOfDay(day: number): string {
  const t = new Date(day * DAY_MS);
  return `${pad4(t.getUTCFullYear())}-${pad2(t.getUTCMonth() + 1)}-${pad2(t.getUTCDate())}`;
}

/** Days since 1970-01-01 of a moment's local calendar day. */
export function localDayNumber(moment: Date): number {
  return utcMs(moment.getFullYear(), moment.getMonth(), moment.getDate()) / DAY_MS;
}

/** Local 00:00 of a day number. */
export function dayStart(day: number): Date {
  const t = new Date(day * DAY_MS);
  return localMoment(t.getUTCFullYear(), t.getUTCMonth(), t.getUTCDate());
}

/** Weekday (0 = Sunday) of a day number; 1970-01-01 was a Thursday. */
export function weekdayOfDay(day: number): number {
  return (((day + 4) % 7) + 7) % 7;
}

/**
 * The date text n calendar days later (earlier for negative n). An unreadable
 * text is handed back unchanged: a mark that cannot be read cannot be moved,
 * and dropping it would lose what the user stored.
 */
export function shiftDate(text: string, n: number): string {
  const day = dayNumberOf(text);
  if (Number.isNaN(day) || !Number.isFinite(n)) return text;
  return dateTextOfDay(day + Math.trunc(n));
}
