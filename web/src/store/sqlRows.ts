// Rows of the database and the records they hold: statement pieces for
// multi-row writes, and mappers that read a row back into a record. Stored
// values of the wrong type or shape fall back to defaults, so one odd row
// never stops the page from loading.
import type { SqlColumns, SqlRow, SqlValue } from "../shell/sql";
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
  return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as Recurrence) : { kind: "none" };
}

const textList = (json: unknown): readonly string[] => readOnce(readings?.lists, json, readList);
const textMap = (json: unknown): Readonly<Record<string, string>> => readOnce(readings?.maps, json, readMap);
const recurrence = (json: unknown): Recurrence => readOnce(readings?.rules, json, readRule);

/** A row's value by column name; undefined for a column the row lacks. */
export type Cell = (column: string) => unknown;

/**
 * Records straight from the compact form: the column positions are looked
 * up once, and one reader serves every row. Of two columns with one name the
 * later wins, as in a row object.
 */
export function mapColumns<T>(answer: SqlColumns, from: (cell: Cell) => T): T[] {
  const index = new Map<string, number>();
  answer.columns.forEach((name, i) => index.set(name, i));
  let row: readonly unknown[] = [];
  const cell: Cell = (column) => {
    const i = index.get(column);
    return i === undefined ? undefined : row[i];
  };
  const outer = readings;
  readings = { lists: new Map(), maps: new Map(), rules: new Map() };
  try {
    return answer.rows.map((values) => {
      row = values;
      return from(cell);
    });
  } finally {
    readings = outer;
  }
}

export function scheduleFrom(cell: Cell): Schedule {
  return {
    id: text(cell("id")),
    name: text(cell("name")),
    color: text(cell("color")),
    icon: text(cell("icon")),
    visible: flag(cell("visible"), true),
    position: integer(cell("position")),
    createdAt: text(cell("created_at")),
  };
}

export function eventFrom(cell: Cell): Event {
  const remind = cell("remind_min");
  return {
    id: text(cell("id")),
    scheduleId: text(cell("schedule_id")),
    title: text(cell("title")),
    start: text(cell("start")),
    end: text(cell("end")),
    allDay: flag(cell("all_day"), false),
    recurrence: recurrence(cell("recurrence")),
    location: text(cell("location")),
    note: text(cell("note")),
    url: text(cell("url")),
    tags: textList(cell("tags")),
    exceptions: textList(cell("exceptions")),
    done: textList(cell("done")),
    summaries: textMap(cell("summaries")),
    remindMin: typeof remind === "number" && Number.isFinite(remind) ? remind : null,
    sourceKey: textOrNull(cell("source_key")),
    createdAt: text(cell("created_at")),
    updatedAt: text(cell("updated_at")),
  };
}

export function linkFrom(cell: Cell): Link {
  return {
    id: text(cell("id")),
    title: text(cell("title")),
    url: text(cell("url")),
    scheduleId: textOrNull(cell("schedule_id")),
    position: integer(cell("position")),
    createdAt: text(cell("created_at")),
  };
}

export function noteFrom(cell: Cell): Note {
  return {
    id: text(cell("id")),
    title: text(cell("title")),
    scheduleId: textOrNull(cell("schedule_id")),
    content: text(cell("content")),
    createdAt: text(cell("created_at")),
    updatedAt: text(cell("updated_at")),
  };
}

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
