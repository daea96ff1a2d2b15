// Writing events as iCalendar text that other calendar programs read:
// local (floating) times, daily and weekly series with their end dates and
// excluded dates, lines folded at 75 octets.
import { shiftDate } from "../model/dates";
import { firstOccurrenceShift } from "../model/expansion";
import type { Event, Schedule } from "../model/records";
import { ICS_WEEKDAYS } from "./icsRead";

export const DEFAULT_CALENDAR_NAME = "Trelvik";

// An event of our own is written with its id and this suffix as its UID,
// which is how an import of our own export finds the event again.
const OWN_UID_SUFFIX = "@trelvik";
const IMPORTED = "ics:";

/** The UID an event is written with: the one it was imported with, else its own. */
function uidOf(event: Event): string {
  return event.sourceKey?.startsWith(IMPORTED) ? event.sourceKey.slice(IMPORTED.length) : event.id + OWN_UID_SUFFIX;
}

/** The id of one of our own events from the source key its written UID reads back as; null for any other key. */
export function ownEventId(sourceKey: string): string | null {
  const id =
    sourceKey.startsWith(IMPORTED) && sourceKey.endsWith(OWN_UID_SUFFIX)
      ? sourceKey.slice(IMPORTED.length, -OWN_UID_SUFFIX.length)
      : "";
  return id === "" ? null : id;
}

/** TEXT escapes; every line break (LF, CR LF or a lone CR) becomes \n, so no text can start a line of its own. */
export function escapeIcsText(text: string): string {
  return text.replace(/[\\;,]/g, (ch) => `\\${ch}`).replace(/\r\n|\r|\n/g, "\\n");
}

/** Values written as they are (UID, URL) lose their line breaks: they must not end the line. */
function oneLine(text: string): string {
  return text.replace(/[\r\n]/g, "");
}

function utf8Length(codePoint: number): number {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

/** Pieces of at most 75 octets (74 after the first, behind the leading space), cut between characters. */
export function foldIcsLine(line: string): string {
  if (line.length <= 25) return line;
  let total = 0;
  for (const ch of line) total += utf8Length(ch.codePointAt(0) as number);
  if (total <= 75) return line;
  const pieces: string[] = [];
  let piece = "";
  let octets = 0;
  let limit = 75;
  for (const ch of line) {
    const size = utf8Length(ch.codePointAt(0) as number);
    if (octets + size > limit) {
      pieces.push(piece);
      piece = "";
      octets = 0;
      limit = 74;
    }
    piece += ch;
    octets += size;
  }
  pieces.push(piece);
  return pieces.join("\r\n ");
}

const pad2 = (n: number): string => String(n).padStart(2, "0");

/** "yyyyMMdd'T'HHmmss'Z'" of a moment. */
function utcStamp(moment: Date): string {
  return (
    `${String(moment.getUTCFullYear()).padStart(4, "0")}${pad2(moment.getUTCMonth() + 1)}${pad2(moment.getUTCDate())}` +
    `T${pad2(moment.getUTCHours())}${pad2(moment.getUTCMinutes())}${pad2(moment.getUTCSeconds())}Z`
  );
}

/** "yyyy-MM-dd…" to "yyyyMMdd". */
const icsDate = (text: string): string => text.slice(0, 10).replace(/-/g, "");
/** "yyyy-MM-ddTHH:mm" to the floating "yyyyMMddTHHmmss". */
const icsLocal = (text: string): string => `${icsDate(text)}T${text.slice(11, 13)}${text.slice(14, 16)}00`;

const shiftText = (text: string, days: number): string =>
  days === 0 ? text : `${shiftDate(text.slice(0, 10), days)}${text.slice(10)}`;

/** A weekly rule without days has its start as its only occurrence, so it is written as a single event. */
function writtenAsSeries(rule: Event["recurrence"]): boolean {
  return rule.kind === "daily" || (rule.kind === "weekly" && rule.days.length > 0);
}

/**
 * The start and end the event is written with, a series' from its first
 * occurrence (other programs take DTSTART as one); null days when the series
 * has no occurrence.
 */
function writtenSpan(event: Event): { start: string; end: string; shift: number | null } {
  const shift = writtenAsSeries(event.recurrence) ? firstOccurrenceShift(event) : 0;
  return { start: shiftText(event.start, shift ?? 0), end: shiftText(event.end, shift ?? 0), shift };
}

/** The start and end an exported event comes back with: a series from its first occurrence. */
export function exportedTimes(event: Event): { start: string; end: string } {
  const { start, end } = writtenSpan(event);
  return { start, end };
}

function eventLines(event: Event, scheduleNames: ReadonlyMap<string, string>, stamp: string): string[] {
  const lines = ["BEGIN:VEVENT"];
  const rule = event.recurrence;
  // An RRULE without BYDAY would repeat every week.
  const series = writtenAsSeries(rule);
  const { start, end, shift } = writtenSpan(event);
  lines.push(`UID:${oneLine(uidOf(event))}`, `DTSTAMP:${stamp}`);
  if (event.allDay) {
    lines.push(`DTSTART;VALUE=DATE:${icsDate(start)}`, `DTEND;VALUE=DATE:${icsDate(shiftDate(end.slice(0, 10), 1))}`);
  } else {
    lines.push(`DTSTART:${icsLocal(start)}`, `DTEND:${icsLocal(end)}`);
  }
  lines.push(`SUMMARY:${escapeIcsText(event.title)}`);
  if (event.location !== "") lines.push(`LOCATION:${escapeIcsText(event.location)}`);
  if (event.note !== "") lines.push(`DESCRIPTION:${escapeIcsText(event.note)}`);
  if (event.url !== "") lines.push(`URL:${oneLine(event.url)}`);
  const categories: string[] = [];
  const scheduleName = scheduleNames.get(event.scheduleId);
  if (scheduleName) categories.push(scheduleName);
  for (const tag of event.tags) if (tag !== "") categories.push(tag);
  if (categories.length > 0) lines.push(`CATEGORIES:${categories.map(escapeIcsText).join(",")}`);

  if (series && (rule.kind === "daily" || rule.kind === "weekly")) {
    let text = `RRULE:FREQ=${rule.kind === "daily" ? "DAILY" : "WEEKLY"};INTERVAL=${rule.interval}`;
    if (rule.kind === "weekly") text += `;BYDAY=${rule.days.map((d) => ICS_WEEKDAYS[d]).join(",")}`;
    if (rule.until) text += `;UNTIL=${icsDate(rule.until)}${event.allDay ? "" : "T235959"}`;
    lines.push(text);
    // A series with no occurrence at all excludes its start too, so that it shows nothing elsewhere either.
    const excluded =
      shift === null && !event.exceptions.includes(start.slice(0, 10))
        ? [...event.exceptions, start.slice(0, 10)]
        : event.exceptions;
    for (const date of excluded) {
      lines.push(
        event.allDay
          ? `EXDATE;VALUE=DATE:${icsDate(date)}`
          : `EXDATE:${icsDate(date)}T${event.start.slice(11, 13)}${event.start.slice(14, 16)}00`,
      );
    }
  }
  lines.push("END:VEVENT");
  return lines;
}

/** A calendar file of the events; schedules give the first category of each. */
export function buildIcs(
  events: readonly Event[],
  schedules: readonly Schedule[],
  calendarName: string = DEFAULT_CALENDAR_NAME,
  now: Date = new Date(),
): string {
  const stamp = utcStamp(now);
  const names = new Map(schedules.filter((s) => s.name !== "").map((s) => [s.id, s.name]));
  const lines = [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//QORV//Trelvik//RU",
    "CALSCALE:GREGORIAN",
    `X-WR-CALNAME:${escapeIcsText(calendarName)}`,
  ];
  for (const event of events) lines.push(...eventLines(event, names, stamp));
  lines.push("END:VCALENDAR");
  return `${lines.map(foldIcsLine).join("\r\n")}\r\n`;
}
