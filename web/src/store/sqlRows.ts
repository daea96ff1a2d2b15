// Rows of the database and the records they hold: statement pieces for
// multi-row writes, and mappers that read a row back into a record. Stored
// values of the wrong type or shape fall back to defaults, so one odd row
// never stops the page from loading.
import type { SqlColumns, SqlRow, SqlValue } from "../platform/bridge";
import {
  defaultSettings,
  type Event,
  type Link,
  type Note,
  type Recurrence,
  type Schedule,
  type Settings,
} from "../model/records";
import { recurrenceJson } from "../model/recurrence";

export const eventColumns =
  "id, schedule_id, title, start, end, all_day, recurrence, location, note, url, tags, exceptions, done, summaries, remind_min, source_key, created_at, updated_at";
export const scheduleColumns = "id, name, color, icon, visible, position, created_at";
export const linkColumns = "id, title, url, schedule_id, position, created_at";
export const noteColumns = "id, title, schedule_id, content, created_at, updated_at";

/** Rows per statement; the largest statement carries 60 × 18 = 1080 parameters. */
export const EVENTS_PER_STATEMENT = 60;
export const SCHEDULES_PER_STATEMENT = 100;
export const LINKS_PER_STATEMENT = 100;
export const NOTES_PER_STATEMENT = 50;
export const IDS_PER_DELETE = 200;

/** "($1, $2), ($3, $4)": one group per row, numbered from 1 across all rows. */
export function sqlValuesList(rows: number, columns: number): string {
  const groups: string[] = [];
  for (let r = 0; r < rows; r++) {
    const params: string[] = [];
    for (let c = 1; c <= columns; c++) params.push(`$${r * columns + c}`);
    groups.push(`(${params.join(", ")})`);
  }
  return groups.join(", ");
}

/** Consecutive groups of at most size items; an empty list gives none. */
export function chunkList<T>(list: readonly T[], size: number): T[][] {
  const groups: T[][] = [];
  for (let i = 0; i < list.length; i += size) groups.push(list.slice(i, i + size));
  return groups;
}

export function parseJsonOr(text: unknown, fallback: unknown): unknown {
  if (typeof text !== "string") return fallback;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return fallback;
  }
}

function text(value: unknown, fallback = ""): string {
  return typeof value === "string" ? value : typeof value === "number" ? String(value) : fallback;
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

function flag(value: unknown, fallback: boolean): boolean {
  if (typeof value === "number") return value !== 0;
  if (typeof value === "boolean") return value;
  if (typeof value === "string" && value.trim() !== "" && Number.isFinite(Number(value))) return Number(value) !== 0;
  return fallback;
}

function integer(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

// The rows of one answer repeat a few texts (a weekly rule, a set of tags):
// while an answer is mapped, each text is read once and its value shared by
// the rows that hold it. A shared value is frozen, so no record can change
// another's through it (the types already say read-only).
interface Readings {
  readonly lists: Map<string, readonly string[]>;
  readonly maps: Map<string, Readonly<Record<string, string>>>;
  readonly rules: Map<string, Recurrence>;
}
let readings: Readings | null = null;

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const inner of Object.values(value)) deepFreeze(inner);
  }
  return value;
}

function readOnce<T>(memo: Map<string, T> | undefined, json: unknown, read: (json: unknown) => T): T {
  if (memo === undefined || typeof json !== "string") return read(json);
  let value = memo.get(json);
  if (value === undefined) {
    value = deepFreeze(read(json));
    memo.set(json, value);
  }
  return value;
}

// Most rows hold empty lists and maps: those need no parse.
function readList(json: unknown): string[] {
  if (json === "[]") return [];
  const parsed = parseJsonOr(json, []);
  return Array.isArray(parsed) ? parsed.filter((v): v is string => typeof v === "string") : [];
}

function readMap(json: unknown): Record<string, string> {
  if (json === "{}") return {};
  const parsed = parseJsonOr(json, {});
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
  return Object.fromEntries(Object.entries(parsed).filter((e): e is [string, string] => typeof e[1] === "string"));
}

const NO_RULE: Recurrence = { kind: "none" };

function readRule(json: unknown): Recurrence {
  if (json === '{"kind":"none"}') return { kind: "none" };
  const parsed = parseJsonOr(json, NO_RULE);
  // The expansion copes with any rule object; anything else is a one-off.
  return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)
    ? (parsed as Recurrence)
    : { kind: "none" };
}

const textList = (json: unknown): readonly string[] => readOnce(readings?.lists, json, readList);
const textMap = (json: unknown): Readonly<Record<string, string>> => readOnce(readings?.maps, json, readMap);
const recurrence = (json: unknown): Recurrence => readOnce(readings?.rules, json, readRule);

/** A column's place in the rows of an answer; -1 for a column the answer lacks. */
export type ColumnAt = (column: string) => number;

/**
 * What reads the rows of one answer into records: given where each column
 * is, it answers the reader of a row. The places are looked up once an
 * answer, not once a value (a start with 10,000 events reads 180,000).
 */
export type RowReader<T> = (at: ColumnAt) => (row: readonly unknown[]) => T;

/** Records straight from the compact form. Of two columns with one name the later wins, as in a row object. */
export function mapColumns<T>(answer: SqlColumns, reader: RowReader<T>): T[] {
  const index = new Map<string, number>();
  answer.columns.forEach((name, i) => index.set(name, i));
  const read = reader((column) => index.get(column) ?? -1);
  const outer = readings;
  readings = { lists: new Map(), maps: new Map(), rules: new Map() };
  try {
    const { rows } = answer;
    const out: T[] = new Array<T>(rows.length);
    for (let i = 0; i < rows.length; i++) out[i] = read(rows[i]!);
    return out;
  } finally {
    readings = outer;
  }
}

export const scheduleFrom: RowReader<Schedule> = (at) => {
  const [id, name, color, icon, visible, position, createdAt] = scheduleColumns.split(", ").map(at);
  return (row) => ({
    id: text(row[id!]),
    name: text(row[name!]),
    color: text(row[color!]),
    icon: text(row[icon!]),
    visible: flag(row[visible!], true),
    position: integer(row[position!]),
    createdAt: text(row[createdAt!]),
  });
};

export const eventFrom: RowReader<Event> = (at) => {
  const [
    id,
    scheduleId,
    title,
    start,
    end,
    allDay,
    rule,
    location,
    note,
    url,
    tags,
    exceptions,
    done,
    summaries,
    remindMin,
    sourceKey,
    createdAt,
    updatedAt,
  ] = eventColumns.split(", ").map(at);
  return (row) => {
    const remind = row[remindMin!];
    return {
      id: text(row[id!]),
      scheduleId: text(row[scheduleId!]),
      title: text(row[title!]),
      start: text(row[start!]),
      end: text(row[end!]),
      allDay: flag(row[allDay!], false),
      recurrence: recurrence(row[rule!]),
      location: text(row[location!]),
      note: text(row[note!]),
      url: text(row[url!]),
      tags: textList(row[tags!]),
      exceptions: textList(row[exceptions!]),
      done: textList(row[done!]),
      summaries: textMap(row[summaries!]),
      remindMin: typeof remind === "number" && Number.isFinite(remind) ? remind : null,
      sourceKey: textOrNull(row[sourceKey!]),
      createdAt: text(row[createdAt!]),
      updatedAt: text(row[updatedAt!]),
    };
  };
};

export const linkFrom: RowReader<Link> = (at) => {
  const [id, title, url, scheduleId, position, createdAt] = linkColumns.split(", ").map(at);
  return (row) => ({
    id: text(row[id!]),
    title: text(row[title!]),
    url: text(row[url!]),
    scheduleId: textOrNull(row[scheduleId!]),
    position: integer(row[position!]),
    createdAt: text(row[createdAt!]),
  });
};

export const noteFrom: RowReader<Note> = (at) => {
  const [id, title, scheduleId, content, createdAt, updatedAt] = noteColumns.split(", ").map(at);
  return (row) => ({
    id: text(row[id!]),
    title: text(row[title!]),
    scheduleId: textOrNull(row[scheduleId!]),
    content: text(row[content!]),
    createdAt: text(row[createdAt!]),
    updatedAt: text(row[updatedAt!]),
  });
};

function kindOf(value: unknown): string {
  return Array.isArray(value) ? "array" : value === null ? "null" : typeof value;
}

/**
 * Settings from their rows over the defaults. Rows of unknown keys are
 * ignored; a value that does not parse, or parses to another kind than the
 * default's (text, number, boolean, list, map), keeps the default, so the
 * screens can rely on the type of every key.
 */
export function settingsFromRows(rows: readonly SqlRow[]): Settings {
  const out: Record<string, unknown> = { ...defaultSettings };
  for (const row of rows) {
    const key = row.key;
    if (typeof key !== "string" || !Object.hasOwn(defaultSettings, key)) continue;
    const value = parseJsonOr(row.value, undefined);
    if (settingFits(key, value)) out[key] = value;
  }
  return out as unknown as Settings;
}

/** True when the value has the kind of the known key's default (and a number is finite). */
export function settingFits(key: string, value: unknown): boolean {
  if (!Object.hasOwn(defaultSettings, key)) return false;
  const fallback = (defaultSettings as unknown as Record<string, unknown>)[key];
  return kindOf(value) === kindOf(fallback) && !(typeof value === "number" && !Number.isFinite(value));
}

export function scheduleParams(s: Schedule): SqlValue[] {
  return [s.id, s.name, s.color, s.icon, s.visible ? 1 : 0, s.position, s.createdAt];
}

export function eventParams(e: Event): SqlValue[] {
  return [
    e.id,
    e.scheduleId,
    e.title,
    e.start,
    e.end,
    e.allDay ? 1 : 0,
    recurrenceJson(e.recurrence),
    e.location,
    e.note,
    e.url,
    JSON.stringify(e.tags ?? []),
    JSON.stringify(e.exceptions ?? []),
    JSON.stringify(e.done ?? []),
    JSON.stringify(e.summaries ?? {}),
    typeof e.remindMin === "number" ? e.remindMin : null,
    typeof e.sourceKey === "string" ? e.sourceKey : null,
    e.createdAt,
    e.updatedAt,
  ];
}

export function linkParams(l: Link): SqlValue[] {
  return [l.id, l.title, l.url, l.scheduleId ?? null, l.position, l.createdAt];
}

export function noteParams(n: Note): SqlValue[] {
  return [n.id, n.title, n.scheduleId ?? null, n.content, n.createdAt, n.updatedAt];
}
