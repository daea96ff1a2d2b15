// Turns a table of text cells (pasted, delimited text or a spreadsheet's
// first sheet) into event drafts: guesses what each column holds and reads
// every row into a draft or a row error. Holds no state, touches no storage.

import { parseTimeText, type TimeParts } from "../model/clockTimes";
import { utcMs, wallClockText } from "../model/dates";
import { eventDraft, type EventDraft } from "../model/records";
import {
  type DateParts,
  parseCellTime,
  parseDateText,
  parseDateTimeText,
  parseTimeRange,
  provesMonthFirst,
} from "./importDates";

/** Column roles, in the order the import wizard offers them. */
export const IMPORT_COLUMN_ROLES = ["skip", "date", "start", "end", "title", "location", "note"] as const;
export type ImportColumnRole = (typeof IMPORT_COLUMN_ROLES)[number];

/** Why a row gave no draft; the wizard shows the matching text of its catalogue. */
export const IMPORT_ROW_REASONS = ["noDate", "noTitle", "badTime"] as const;
export type ImportRowReason = (typeof IMPORT_ROW_REASONS)[number];

export interface ImportRowError {
  /** 1-based row of the table as the user sees it, header included. */
  readonly row: number;
  readonly reason: ImportRowReason;
}

export interface TableParseResult {
  readonly drafts: readonly EventDraft[];
  readonly errors: readonly ImportRowError[];
}

export interface TableParseOptions {
  readonly hasHeader: boolean;
  readonly scheduleId: string;
  readonly defaultDurationMin: number;
  /** Year for dates written without one; the current year when absent. */
  readonly fallbackYear?: number;
}

export type Table = readonly (readonly string[])[];

export interface HeaderPattern {
  readonly role: Exclude<ImportColumnRole, "skip">;
  /** The lower-cased, trimmed header begins with one of these… */
  readonly begins: readonly string[];
  /** …or contains one of these… */
  readonly contains: readonly string[];
  /** …or is one of these. */
  readonly is: readonly string[];
}

export const HEADER_PATTERNS: readonly HeaderPattern[] = Object.freeze([
  { role: "date", begins: ["дата", "день", "date", "day", "число"], contains: [], is: [] },
  { role: "start", begins: ["когда"], contains: ["начал", "start", "from", "время", "time"], is: ["с"] },
  { role: "end", begins: [], contains: ["конец", "окончан", "end", "until", "finish"], is: ["по", "до"] },
  {
    role: "title",
    begins: [],
    contains: [
      "назван",
      "тема",
      "предмет",
      "событ",
      "title",
      "subject",
      "summary",
      "name",
      "что",
      "занят",
      "курс",
      "задач",
    ],
    is: [],
  },
  {
    role: "location",
    begins: [],
    contains: ["мест", "аудитор", "кабинет", "ауд", "зал", "location", "room", "place", "где", "адрес", "ссылк"],
    is: [],
  },
  {
    role: "note",
    begins: [],
    contains: ["замет", "коммент", "примеч", "описан", "note", "comment", "description", "преподав", "тренер", "ведущ"],
    is: [],
  },
]);

// "Start Date", "Reminder Date", "Дата окончания": a header naming a date
// is a date column, never the start or the end, which hold times.
const NAMES_DATE = /(?:^|[^\p{L}])(?:date|дат[аыеуо])/iu;

function headerMatches(pattern: HeaderPattern, header: string): boolean {
  const h = header.trim().toLowerCase();
  return (
    pattern.begins.some((w) => h.startsWith(w)) || pattern.contains.some((w) => h.includes(w)) || pattern.is.includes(h)
  );
}

function cellText(row: readonly string[] | undefined, column: number): string {
  const value = column < 0 || row === undefined ? undefined : row[column];
  return String(value ?? "").trim();
}

const LETTER = /[a-zа-яё]/iu;
const SAMPLE_ROWS = 10;

/** More than 70 %, strictly: seven of ten is not enough. */
function mostly(values: readonly string[], test: (v: string) => boolean): boolean {
  return values.filter(test).length / values.length > 0.7;
}

/** One role per column of the first row, from the headers and then from a sample of values. */
export function guessColumnRoles(table: Table, hasHeader: boolean): ImportColumnRole[] {
  const width = table.length > 0 ? table[0].length : 0;
  const roles: ImportColumnRole[] = Array.from({ length: width }, () => "skip");
  const free = (role: ImportColumnRole): boolean => !roles.includes(role);
  // Columns whose header names a date: a second one stays skipped.
  const dated = new Set<number>();

  if (hasHeader && table.length > 0) {
    for (let c = 0; c < width; c++) {
      const header = cellText(table[0], c);
      if (NAMES_DATE.test(header)) {
        dated.add(c);
        if (free("date")) roles[c] = "date";
        continue;
      }
      const pattern = HEADER_PATTERNS.find((p) => free(p.role) && headerMatches(p, header));
      if (pattern) roles[c] = pattern.role;
    }
  }

  const first = hasHeader ? 1 : 0;
  const sample = table.slice(first, first + SAMPLE_ROWS);
  const year = new Date().getFullYear();
  for (let c = 0; c < width; c++) {
    if (roles[c] !== "skip" || dated.has(c)) continue;
    const values = sample.map((row) => cellText(row, c)).filter((v) => v !== "");
    if (values.length === 0) continue;
    const monthFirst = provesMonthFirst(values, year);
    const isDate = (v: string): boolean => parseDateText(v, year, monthFirst) !== null && parseTimeText(v) === null;
    if (free("date") && mostly(values, isDate)) {
      roles[c] = "date";
    } else if (mostly(values, (v) => parseTimeRange(v) !== null)) {
      if (free("start")) roles[c] = "start";
      else if (free("end")) roles[c] = "end";
    } else if (free("title") && mostly(values, (v) => LETTER.test(v))) {
      roles[c] = "title";
    }
  }
  return roles;
}

function wallAt(date: DateParts, time: TimeParts): number {
  return utcMs(date.y, date.m - 1, date.d, time.h, time.min);
}

type RowResult = { draft: EventDraft } | { reason: ImportRowReason } | null;

/** Every row of the table as a draft or a row error, in row order. */
export function parseTableRows(
  table: Table,
  roles: readonly ImportColumnRole[],
  options: TableParseOptions,
): TableParseResult {
  const column = (role: ImportColumnRole): number => roles.indexOf(role);
  const columns = {
    date: column("date"),
    start: column("start"),
    end: column("end"),
    title: column("title"),
    location: column("location"),
    note: column("note"),
  };
  const year = options.fallbackYear ?? new Date().getFullYear();
  const first = options.hasHeader ? 1 : 0;
  const monthFirstOf = (c: number): boolean =>
    c >= 0 &&
    provesMonthFirst(
      table.slice(first).map((row) => cellText(row, c)),
      year,
    );
  const monthFirst = {
    date: monthFirstOf(columns.date),
    start: monthFirstOf(columns.start),
    end: monthFirstOf(columns.end),
  };
  const drafts: EventDraft[] = [];
  const errors: ImportRowError[] = [];
  let carried: DateParts | null = null;

  const parseRow = (row: readonly string[]): RowResult => {
    const cell = (c: number): string => cellText(row, c);
    const dateCell = cell(columns.date);
    const dateRead = dateCell === "" ? null : parseDateTimeText(dateCell, year, monthFirst.date);
    // A date cell that cannot be read ends the carried date, whatever else
    // the row lacks: the rows under it belong to a day the table does not say.
    if (dateCell !== "" && dateRead === null) carried = null;
    const title = cell(columns.title);
    if (title === "") {
      return row.some((v) => String(v ?? "").trim() !== "") ? { reason: "noTitle" } : null;
    }
    const startCell = cell(columns.start);
    const endCell = cell(columns.end);
    let date: DateParts | null = dateRead?.date ?? null;
    let startTime: TimeParts | null = dateRead?.time ?? null;
    let endTime: TimeParts | null = null;

    if (startCell !== "") {
      const read = date === null ? parseDateTimeText(startCell, year, monthFirst.start) : null;
      if (read && read.time) {
        date = read.date;
        startTime = read.time;
      } else {
        const range = parseTimeRange(startCell);
        if (range === null) return { reason: "badTime" };
        [startTime, endTime] = range;
      }
    }
    if (endCell !== "") {
      const time = parseDateTimeText(endCell, year, monthFirst.end)?.time ?? parseCellTime(endCell);
      if (time === null) return { reason: "badTime" };
      endTime = time;
    }
    if (date === null) {
      if (dateCell !== "" || carried === null) return { reason: "noDate" };
      date = carried;
    }
    carried = date;

    // Wall-clock arithmetic, so a default length or the next-day move never
    // depends on a clock change in between.
    const allDay = startTime === null;
    const start = wallAt(date, startTime ?? { h: 0, min: 0 });
    let end = endTime
      ? wallAt(date, endTime)
      : allDay
        ? wallAt(date, { h: 23, min: 59 })
        : start + options.defaultDurationMin * 60_000;
    if (!allDay && end <= start) end += 1440 * 60_000;
    if (!Number.isFinite(start) || !Number.isFinite(end) || Number.isNaN(new Date(end).getTime())) {
      return { reason: "noDate" };
    }
    return {
      draft: eventDraft({
        scheduleId: options.scheduleId,
        title,
        start: wallClockText(start),
        end: wallClockText(end),
        allDay,
        location: cell(columns.location),
        note: cell(columns.note),
      }),
    };
  };

  for (let i = first; i < table.length; i++) {
    const result = parseRow(table[i] ?? []);
    if (result === null) continue;
    if ("draft" in result) drafts.push(result.draft);
    else errors.push({ row: i + 1, reason: result.reason });
  }
  return { drafts, errors };
}
