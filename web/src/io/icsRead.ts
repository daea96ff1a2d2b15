// Reading iCalendar text (RFC 5545) into event drafts: single events and
// daily or weekly series with an interval, an end date and excluded dates.
// Nothing here throws; what cannot be read is ignored or counted as skipped.
import { uiText } from "../i18n/language";
import {
  DAY_MS,
  MINUTE_MS,
  dateTextOfDay,
  formatDate,
  formatDateTime,
  localDayNumber,
  localMoment,
  utcMs,
  wallClockOf,
  wallClockText,
  weekdayOfDay,
} from "../model/dates";
import { mondayOffset } from "../model/recurrence";
import { eventDraft, type EventDraft, type Recurrence } from "../model/records";
import type { IcsZoneReader } from "./icsZones";
import { ianaZone, wallInstant, type ZonedClock } from "./zoneClock";

export interface IcsContentLine {
  readonly name: string;
  readonly params: Readonly<Record<string, string>>;
  readonly value: string;
}

export interface IcsParseResult {
  readonly drafts: EventDraft[];
  readonly skipped: number;
  readonly calendarName: string | null;
}

/** A value read by `parseIcsDateTime`. */
export interface IcsDateTime {
  /** The moment in local time. */
  readonly moment: Date;
  readonly allDay: boolean;
  /**
   * Local day number minus the day number of the date as written: a UTC or
   * zoned start late in its day may fall on the next local day, and its
   * weekdays move with it.
   */
  readonly dayShift: number;
  /** A time in a named zone: its wall clock as written (as UTC ms), and that zone's instant of any wall clock. */
  readonly zoned?: ZonedClock;
}

export const ICS_WEEKDAYS: readonly string[] = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"];

/**
 * Calls `visit` with every unfolded line's upper-cased name and a function
 * that builds its text. CR LF and lone CR end a line; a line break followed
 * by a space or a tab is removed with that character. The text of a line is
 * sliced out only when asked for, so the lines a reader skips cost nothing.
 */
function scanIcsLines(input: string, visit: (name: string, line: () => string) => void, everyLine = false): void {
  const text = /\r(?!\n)/.test(input) ? input.replace(/\r\n?/g, "\n") : input;
  const n = text.length;
  let pos = 0;
  let start = 0;
  let end = 0;
  let after = 0;
  let folded = false;
  const build = (): string => {
    if (!folded) return text.slice(start, end);
    // Folded: join the pieces, each without its line end and the continuation's first character.
    let line = "";
    let from = start;
    while (from < after) {
      let lf = text.indexOf("\n", from);
      if (lf < 0 || lf >= after) lf = n;
      const stop = lf > from && text.charCodeAt(lf - 1) === 13 ? lf - 1 : lf;
      line += text.slice(from === start ? from : from + 1, stop);
      from = lf + 1;
    }
    return line;
  };
  while (pos <= n) {
    start = pos;
    let lf = text.indexOf("\n", pos);
    if (lf < 0) lf = n;
    end = lf > pos && text.charCodeAt(lf - 1) === 13 ? lf - 1 : lf;
    after = lf + 1;
    folded = false;
    for (let c = text.charCodeAt(after); after < n && (c === 32 || c === 9); c = text.charCodeAt(after)) {
      folded = true;
      lf = text.indexOf("\n", after);
      after = lf < 0 ? n + 1 : lf + 1;
    }
    let i = start;
    for (let c = text.charCodeAt(i); i < end && c !== 58 && c !== 59; c = text.charCodeAt(i)) i++;
    // A name cut by a fold, or a line without a colon, is read from the whole line.
    const name = i < end ? text.slice(start, i).toUpperCase() : nameOf(build());
    if (name !== "" || everyLine) visit(name, build);
    pos = after;
  }
}

/** CR LF and lone CR as LF, folded lines joined (a space or a tab after the break), then split. */
export function unfoldIcsLines(text: string): string[] {
  const lines: string[] = [];
  scanIcsLines(text, (_, line) => lines.push(line()), true);
  return lines;
}

function unquote(value: string): string {
  let v = value;
  if (v.startsWith('"')) v = v.slice(1);
  if (v.endsWith('"')) v = v.slice(0, -1);
  return v;
}

/** Name, parameters and raw value of one line; null when it has no colon outside double quotes. */
export function parseIcsContentLine(line: string): IcsContentLine | null {
  let colon = -1;
  if (line.indexOf('"') < 0) colon = line.indexOf(":");
  else {
    let quoted = false;
    for (let i = 0; i < line.length; i++) {
      const ch = line.charCodeAt(i);
      if (ch === 34) quoted = !quoted;
      else if (ch === 58 && !quoted) {
        colon = i;
        break;
      }
    }
  }
  if (colon < 0) return null;
  const head = line.slice(0, colon);
  const value = line.slice(colon + 1);
  if (head.indexOf(";") < 0) return { name: head.toUpperCase(), params: {}, value };
  const pieces = head.split(";");
  const params: Record<string, string> = {};
  for (let i = 1; i < pieces.length; i++) {
    const eq = pieces[i].indexOf("=");
    if (eq <= 0) continue;
    params[pieces[i].slice(0, eq).toUpperCase()] = unquote(pieces[i].slice(eq + 1));
  }
  return { name: pieces[0].toUpperCase(), params, value };
}

/** Backslash escapes of TEXT values: \\ \; \, and \n or \N; any other backslash stays. */
export function unescapeIcsText(text: string): string {
  if (text.indexOf("\\") < 0) return text;
  return text.replace(/\\([\\;,nN])/g, (_, ch: string) => (ch === "n" || ch === "N" ? "\n" : ch));
}

// ---- values ----

const DATE_TIME = /^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(\d{2})?(Z)?)?$/;

function daysIn(y: number, m: number): number {
  return new Date(utcMs(y, m, 0)).getUTCDate();
}

/**
 * A DATE or DATE-TIME value: a date alone is all-day at local midnight; "Z"
 * is UTC; a TZID naming an IANA zone, or a zone the calendar defines, is that
 * zone's wall clock; anything else is local wall-clock time. Impossible dates
 * and times give null.
 */
export function parseIcsDateTime(value: string, tzid?: string, zones?: IcsZoneReader): IcsDateTime | null {
  const m = DATE_TIME.exec(value.trim());
  if (!m) return null;
  const y = Number(m[1]);
  const mo = Number(m[2]);
  const d = Number(m[3]);
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo)) return null;
  if (m[4] === undefined) return { moment: localMoment(y, mo - 1, d), allDay: true, dayShift: 0 };
  const h = Number(m[4]);
  const mi = Number(m[5]);
  const s = m[6] === undefined ? 0 : Number(m[6]);
  // A leap second (60) is allowed by the standard.
  if (h > 23 || mi > 59 || s > 60) return null;
  const writtenDay = utcMs(y, mo - 1, d) / DAY_MS;
  let moment: Date;
  let zoned: ZonedClock | undefined;
  if (m[7] === "Z") moment = new Date(utcMs(y, mo - 1, d, h, mi));
  else if (tzid === undefined) moment = localMoment(y, mo - 1, d, h, mi);
  else {
    const wall = utcMs(y, mo - 1, d, h, mi);
    const offsets = ianaZone(tzid) ?? zones?.(tzid) ?? null;
    if (offsets !== null) {
      moment = new Date(wallInstant(offsets, wall));
      zoned = { wall, instantOf: (w) => wallInstant(offsets, w) };
    } else moment = localMoment(y, mo - 1, d, h, mi);
  }
  if (Number.isNaN(moment.getTime())) return null;
  return { moment, allDay: false, dayShift: localDayNumber(moment) - writtenDay, ...(zoned ? { zoned } : {}) };
}

const DURATION = /^[+-]?P(?:(\d+)W)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?$/;

/** Length of a DURATION value in ms; the sign is not applied; any other shape gives 0. */
export function parseIcsDuration(value: string): number {
  const m = DURATION.exec(value.trim());
  if (!m) return 0;
  const n = (i: number): number => (m[i] === undefined ? 0 : Number(m[i]));
  return ((((n(1) * 7 + n(2)) * 24 + n(3)) * 60 + n(4)) * 60 + n(5)) * 1000;
}

// ---- recurrence ----

const LAST_DAY = utcMs(9999, 11, 31) / DAY_MS;

/** Date of the last of `count` occurrences of a daily or weekly rule from its start day, as the calendar expands it. */
function lastCountedDay(rule: Recurrence, startDay: number, count: number): number | null {
  if (rule.kind === "daily") return startDay + (count - 1) * rule.interval;
  if (rule.kind !== "weekly") return null;
  const offsets = [...new Set(rule.days.map((d) => mondayOffset(d)))].sort((a, b) => a - b);
  if (offsets.length === 0) return null;
  const monday0 = startDay - mondayOffset(weekdayOfDay(startDay));
  const firstWeek = offsets.filter((o) => monday0 + o >= startDay);
  if (count <= firstWeek.length) return monday0 + firstWeek[count - 1];
  const rest = count - firstWeek.length;
  const week = Math.ceil(rest / offsets.length);
  return monday0 + 7 * rule.interval * week + offsets[(rest - 1) % offsets.length];
}

/**
 * The local day of the last occurrence of a series in a named zone that does
 * not start after `until`: its occurrences keep their time on that zone's
 * clock, so one after a clock change starts an hour earlier or later than the
 * first one did.
 */
function zonedUntil(until: number, start: IcsDateTime, zoned: ZonedClock): string {
  const offset = zoned.wall - start.moment.getTime();
  const time = ((zoned.wall % DAY_MS) + DAY_MS) % DAY_MS;
  const startsAt = (day: number): number => zoned.instantOf(day * DAY_MS + time);
  // The day by the start's offset, then corrected across a clock change.
  let day = Math.floor((until + offset - time) / DAY_MS);
  for (let i = 0; i < 2 && startsAt(day + 1) <= until; i++) day++;
  for (let i = 0; i < 2 && startsAt(day) > until; i++) day--;
  return dateTextOfDay(day + start.dayShift);
}

/**
 * The last date of a series from its UNTIL. A date-time UNTIL (Google and
 * others write it in UTC) is taken in local time, and its day counts only
 * when the series' start time is not later than it: an UNTIL of
 * 20131025T035959Z ends an evening series in Moscow on 24 October. For a
 * start in a named zone the comparison is made on that zone's clock.
 */
function untilOf(value: string, start: IcsDateTime): string | undefined {
  const read = parseIcsDateTime(value);
  if (read !== null) {
    if (read.allDay || start.allDay) return formatDate(read.moment);
    if (start.zoned) return zonedUntil(read.moment.getTime(), start, start.zoned);
    const startMinute = start.moment.getHours() * 60 + start.moment.getMinutes();
    const untilMinute = read.moment.getHours() * 60 + read.moment.getMinutes();
    const day = localDayNumber(read.moment) - (startMinute > untilMinute ? 1 : 0);
    return dateTextOfDay(day);
  }
  const digits = /^(\d{4})(\d{2})(\d{2})/.exec(value);
  if (!digits) return undefined;
  const [y, mo, d] = [Number(digits[1]), Number(digits[2]), Number(digits[3])];
  return y >= 1 && mo >= 1 && mo <= 12 && d >= 1 && d <= daysIn(y, mo)
    ? `${digits[1]}-${digits[2]}-${digits[3]}`
    : undefined;
}

/**
 * The weekdays of a BYDAY value, in the order given: two-letter codes, a
 * leading signed or unsigned number removed, unknown codes dropped; moved
 * with the start when its local day differs from the day as written.
 */
function weekdaysOf(byday: string, start: IcsDateTime): number[] {
  const days: number[] = [];
  for (const code of byday.split(",")) {
    const day = ICS_WEEKDAYS.indexOf(
      code
        .trim()
        .replace(/^[+-]?\d+/, "")
        .toUpperCase(),
    );
    if (day >= 0) days.push((((day + start.dayShift) % 7) + 7) % 7);
  }
  return days;
}

/**
 * A daily or weekly RRULE as a Recurrence; any other frequency gives a single
 * event. `start` is the event's start as read: BYDAY weekdays are those of
 * the day as written, moved with the start when its local day differs; a
 * COUNT without UNTIL ends the series on its last counted occurrence.
 */
export function parseIcsRecurrence(value: string, start: IcsDateTime): Recurrence {
  const parts = new Map<string, string>();
  for (const piece of value.split(";")) {
    const eq = piece.indexOf("=");
    if (eq < 0 || eq === piece.length - 1) continue;
    parts.set(piece.slice(0, eq).trim().toUpperCase(), piece.slice(eq + 1).trim());
  }
  const n = Number(parts.get("INTERVAL"));
  const interval = Number.isInteger(n) && n >= 1 ? n : 1;
  const until = untilOf(parts.get("UNTIL") ?? "", start);
  const freq = parts.get("FREQ");
  const days = weekdaysOf(parts.get("BYDAY") ?? "", start);
  let rule: Recurrence;
  // Outlook and Exchange write "every weekday" as a daily rule limited to
  // those days: with an interval of 1 that is the weekly series of the days.
  if (freq === "DAILY" && interval === 1 && days.length > 0)
    rule = { kind: "weekly", days, interval, ...(until ? { until } : {}) };
  else if (freq === "DAILY") rule = { kind: "daily", interval, ...(until ? { until } : {}) };
  else if (freq === "WEEKLY") {
    if (days.length === 0) days.push(start.moment.getDay());
    rule = { kind: "weekly", days, interval, ...(until ? { until } : {}) };
  } else return { kind: "none" };

  const count = Number(parts.get("COUNT"));
  if (until === undefined && Number.isInteger(count) && count >= 1) {
    const last = lastCountedDay(rule, localDayNumber(start.moment), count);
    if (last !== null && last <= LAST_DAY) return { ...rule, until: dateTextOfDay(last) };
  }
  return rule;
}

// ---- events ----

function first(lines: readonly IcsContentLine[], name: string): IcsContentLine | undefined {
  for (const line of lines) if (line.name === name) return line;
  return undefined;
}

function readTime(line: IcsContentLine | undefined, zones: IcsZoneReader | undefined): IcsDateTime | null {
  return line === undefined ? null : parseIcsDateTime(line.value, line.params.TZID, zones);
}

function exceptionsOf(lines: readonly IcsContentLine[], zones: IcsZoneReader | undefined): string[] {
  const dates = new Set<string>();
  for (const line of lines) {
    if (line.name !== "EXDATE") continue;
    for (const piece of line.value.split(",")) {
      const read = parseIcsDateTime(piece.trim(), line.params.TZID, zones);
      if (read) dates.add(formatDate(read.moment));
    }
  }
  return [...dates].sort();
}

function tagsOf(lines: readonly IcsContentLine[]): string[] {
  const tags: string[] = [];
  for (const line of lines) {
    if (line.name !== "CATEGORIES") continue;
    for (const piece of line.value.split(/(?<!\\),/)) {
      const tag = unescapeIcsText(piece).trim();
      if (tag !== "") tags.push(tag);
    }
  }
  return tags;
}

/** The draft of one VEVENT's lines, or null when it has no usable start. */
export function icsEventToDraft(
  lines: readonly IcsContentLine[],
  scheduleId: string,
  zones?: IcsZoneReader,
): EventDraft | null {
  const start = readTime(first(lines, "DTSTART"), zones);
  if (start === null) return null;
  const allDay = start.allDay;
  const dtend = readTime(first(lines, "DTEND"), zones);
  const duration = first(lines, "DURATION");
  let startText: string;
  let endText: string;
  if (allDay) {
    // Whole days on the wall clock, so a clock change never shifts the midnight.
    const startWall = wallClockOf(formatDateTime(start.moment));
    let endWall: number;
    if (dtend) endWall = wallClockOf(formatDateTime(dtend.moment));
    else if (duration) endWall = startWall + parseIcsDuration(duration.value);
    else endWall = startWall + DAY_MS;
    // An end on (or before) the start day still lasts that one day.
    if (!(endWall > startWall)) endWall = startWall + DAY_MS;
    startText = wallClockText(startWall);
    endText = wallClockText(endWall - MINUTE_MS);
  } else {
    let end: number;
    if (dtend) end = dtend.moment.getTime();
    else if (duration) end = start.moment.getTime() + parseIcsDuration(duration.value);
    else end = start.moment.getTime();
    if (!(end >= start.moment.getTime())) end = start.moment.getTime();
    startText = formatDateTime(start.moment);
    endText = formatDateTime(new Date(end));
  }
  if (startText.length !== 16 || endText.length !== 16 || endText.includes("NaN")) return null;
  const rrule = first(lines, "RRULE");
  const recurrence: Recurrence = rrule ? parseIcsRecurrence(rrule.value, start) : { kind: "none" };
  const title = unescapeIcsText(first(lines, "SUMMARY")?.value ?? "").trim();
  const uid = first(lines, "UID")?.value ?? "";
  return eventDraft({
    scheduleId,
    title: title === "" ? uiText.common.untitled : title,
    start: startText,
    end: endText,
    allDay,
    recurrence,
    location: unescapeIcsText(first(lines, "LOCATION")?.value ?? ""),
    note: unescapeIcsText(first(lines, "DESCRIPTION")?.value ?? ""),
    url: first(lines, "URL")?.value ?? "",
    tags: tagsOf(lines),
    // A rule read as a single event (monthly, yearly) leaves that event alone:
    // an excluded first date would hide it for good.
    exceptions: recurrence.kind === "none" ? [] : exceptionsOf(lines, zones),
    sourceKey: uid.trim() === "" ? null : `ics:${uid}`,
  });
}

// The properties an event is read from; its other lines are never parsed.
const READ_PROPERTIES = new Set([
  "DTSTART",
  "DTEND",
  "DURATION",
  "RRULE",
  "EXDATE",
  "CATEGORIES",
  "SUMMARY",
  "LOCATION",
  "DESCRIPTION",
  "URL",
  "UID",
  "RECURRENCE-ID",
  "STATUS",
]);

/** The upper-cased name of a line: what comes before its first ";" or ":" (quotes only appear after it). */
function nameOf(line: string): string {
  const colon = line.indexOf(":");
  if (colon < 0) return "";
  const semicolon = line.indexOf(";");
  return line.slice(0, semicolon >= 0 && semicolon < colon ? semicolon : colon).toUpperCase();
}

/** A VEVENT as read: its draft (null without a usable start) and what ties a changed occurrence to its series. */
interface ReadEvent {
  draft: EventDraft | null;
  readonly uid: string;
  /** The local date of the occurrence a changed one replaces; null for a series or a single event. */
  readonly replaces: string | null;
  /** That occurrence's date as written, which is what an all-day series counts in. */
  readonly replacesDay: string | null;
  /** STATUS:CANCELLED: a changed occurrence so marked only removes its date from the series. */
  readonly cancelled: boolean;
}

/**
 * A changed occurrence (a VEVENT with RECURRENCE-ID) is one event of its own
 * times and texts, with a key of its own; its original date is excluded from
 * its series, which has the same UID and may come before or after it.
 */
function readEvent(lines: readonly IcsContentLine[], scheduleId: string, zones: IcsZoneReader | undefined): ReadEvent {
  const uid = first(lines, "UID")?.value.trim() ?? "";
  const cancelled = first(lines, "STATUS")?.value.trim().toUpperCase() === "CANCELLED";
  const draft = icsEventToDraft(lines, scheduleId, zones);
  const recurrenceId = first(lines, "RECURRENCE-ID");
  if (recurrenceId === undefined) return { draft, uid, replaces: null, replacesDay: null, cancelled };
  const original = readTime(recurrenceId, zones);
  const written = /^(\d{4})(\d{2})(\d{2})/.exec(recurrenceId.value.trim());
  return {
    draft: draft && {
      ...draft,
      recurrence: { kind: "none" },
      exceptions: [],
      sourceKey: uid === "" ? null : `ics:${uid}#${recurrenceId.value.trim()}`,
    },
    uid,
    replaces: original === null ? null : formatDate(original.moment),
    replacesDay: original === null || written === null ? null : `${written[1]}-${written[2]}-${written[3]}`,
    cancelled,
  };
}

/**
 * Changed occurrences applied to their series: each original date excluded,
 * a first one replaced. A cancelled one stands for nothing of its own; what
 * it cancels of a single event is counted with the skipped events.
 */
function applyChanges(events: readonly ReadEvent[]): { drafts: EventDraft[]; removed: number } {
  const series = new Map<string, ReadEvent>();
  for (const event of events) {
    if (event.replaces === null && event.draft !== null && event.uid !== "" && !series.has(event.uid))
      series.set(event.uid, event);
  }
  let removed = 0;
  for (const change of events) {
    if (change.replaces === null || (change.draft === null && !change.cancelled)) continue;
    const of = series.get(change.uid);
    const draft = of?.draft;
    if (!draft) continue;
    // Outlook names an all-day occurrence by its midnight in a zone, which may be another day here.
    const date = draft.allDay ? (change.replacesDay ?? change.replaces) : change.replaces;
    if (draft.recurrence.kind !== "none") {
      if (!draft.exceptions.includes(date)) of.draft = { ...draft, exceptions: [...draft.exceptions, date].sort() };
    } else if (draft.start.slice(0, 10) === date) {
      // A single event (or a rule read as one) whose one occurrence was moved: the moved one stands for it.
      of.draft = null;
      if (change.cancelled) removed++;
    }
  }
  const drafts = events.flatMap((e) => (e.draft && !(e.cancelled && e.replaces !== null) ? [e.draft] : []));
  return { drafts, removed };
}

/** The events of a calendar text as drafts of the given schedule. Never throws. */
export function parseIcs(text: string, scheduleId: string, zones?: IcsZoneReader): IcsParseResult {
  const events: ReadEvent[] = [];
  let skipped = 0;
  let calendarName: string | null = null;
  try {
    let current: IcsContentLine[] | null = null;
    let depth = 0;
    scanIcsLines(String(text), (name, raw) => {
      const wanted =
        name === "BEGIN" ||
        name === "END" ||
        (current === null ? name === "X-WR-CALNAME" : depth === 0 && READ_PROPERTIES.has(name));
      if (!wanted) return;
      const line = parseIcsContentLine(raw());
      if (line === null) return;
      if (line.name === "BEGIN") {
        if (line.value.trim().toUpperCase() === "VEVENT") {
          current = [];
          depth = 0;
        } else if (current !== null) depth++;
        return;
      }
      if (line.name === "END" && current !== null) {
        if (depth > 0) {
          depth--;
          return;
        }
        if (line.value.trim().toUpperCase() === "VEVENT") {
          const event = readEvent(current, scheduleId, zones);
          // A cancelled single event or series is left out; a cancelled occurrence still removes its date.
          if (event.replaces !== null && event.cancelled) events.push(event);
          else if (event.draft && !event.cancelled) events.push(event);
          else skipped++;
          current = null;
          return;
        }
      }
      if (current !== null) {
        if (depth === 0) current.push(line);
      } else if (line.name === "X-WR-CALNAME") calendarName = unescapeIcsText(line.value);
    });
  } catch (failure) {
    // The reader must not throw: an unforeseen failure keeps the events read so far.
    console.error(failure);
  }
  const { drafts, removed } = applyChanges(events);
  return { drafts, skipped: skipped + removed, calendarName };
}

/**
 * The VTIMEZONE components whose TZID names no IANA zone (Outlook and
 * Exchange write Windows names such as "W. Europe Standard Time"), as their
 * unfolded text by TZID; the first definition of a name wins.
 */
export function zoneDefinitions(text: string): Map<string, string> {
  const found = new Map<string, string>();
  if (!/BEGIN:VTIMEZONE/i.test(text)) return found;
  let block: string[] | null = null;
  let tzid = "";
  scanIcsLines(String(text), (name, raw) => {
    if (name !== "BEGIN" && block === null) return;
    const line = parseIcsContentLine(raw());
    if (line === null) return;
    const value = line.value.trim();
    if (block === null) {
      if (value.toUpperCase() === "VTIMEZONE") {
        block = [raw()];
        tzid = "";
      }
      return;
    }
    block.push(raw());
    // The name as events quote it in their TZID parameter: "Kuala Lumpur\, Singapore" is "Kuala Lumpur, Singapore".
    if (line.name === "TZID" && tzid === "") tzid = unescapeIcsText(value).trim();
    else if (line.name === "END" && value.toUpperCase() === "VTIMEZONE") {
      if (tzid !== "" && ianaZone(tzid) === null && !found.has(tzid)) found.set(tzid, block.join("\r\n"));
      block = null;
    }
  });
  return found;
}

/**
 * `parseIcs` of a whole calendar file, its times in the zones it defines
 * itself; the reader of those definitions (and its library) is loaded only
 * for a file that holds one. Never throws.
 */
export async function parseIcsFile(text: string, scheduleId: string): Promise<IcsParseResult> {
  let zones: IcsZoneReader | undefined;
  try {
    const definitions = zoneDefinitions(text);
    if (definitions.size > 0) zones = (await import("./icsZones")).zoneReader(definitions);
  } catch (failure) {
    // Without the definitions those times read as local time.
    console.error(failure);
  }
  return parseIcs(text, scheduleId, zones);
}
