// Rows of the database and the records they hold: statement pieces for
// multi-row writes, and mappers that read a row back into a record. Stored
// values of the wrong type or shape fall back to defaults, so one odd row
// never stops the page from loading.
import type { SqlRow, SqlValue } from "../shell/sql";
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

function textList(json: unknown): string[] {
  const parsed = parseJsonOr(json, []);
  return Array.isArray(parsed) ? parsed.filter((v): v is string => typeof v === "string") : [];
}

function textMap(json: unknown): Record<string, string> {
  const parsed = parseJsonOr(json, {});
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
  return Object.fromEntries(Object.entries(parsed).filter((e): e is [string, string] => typeof e[1] === "string"));
}

const NO_RULE: Recurrence = { kind: "none" };

function recurrence(json: unknown): Recurrence {
  const parsed = parseJsonOr(json, NO_RULE);
  // The expansion copes with any rule object; anything else is a one-off.
  return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as Recurrence) : NO_RULE;
}

export function scheduleFromRow(row: SqlRow): Schedule {
  return {
    id: text(row.id),
    name: text(row.name),
    color: text(row.color),
    icon: text(row.icon),
    visible: flag(row.visible, true),
    position: integer(row.position),
    createdAt: text(row.created_at),
  };
}

export function eventFromRow(row: SqlRow): Event {
  const remind = row.remind_min;
  return {
    id: text(row.id),
    scheduleId: text(row.schedule_id),
    title: text(row.title),
    start: text(row.start),
    end: text(row.end),
    allDay: flag(row.all_day, false),
    recurrence: recurrence(row.recurrence),
    location: text(row.location),
    note: text(row.note),
    url: text(row.url),
    tags: textList(row.tags),
    exceptions: textList(row.exceptions),
    done: textList(row.done),
    summaries: textMap(row.summaries),
    remindMin: typeof remind === "number" && Number.isFinite(remind) ? remind : null,
    sourceKey: textOrNull(row.source_key),
    createdAt: text(row.created_at),
    updatedAt: text(row.updated_at),
  };
}

export function linkFromRow(row: SqlRow): Link {
  return {
    id: text(row.id),
    title: text(row.title),
    url: text(row.url),
    scheduleId: textOrNull(row.schedule_id),
    position: integer(row.position),
    createdAt: text(row.created_at),
  };
}

export function noteFromRow(row: SqlRow): Note {
  return {
    id: text(row.id),
    title: text(row.title),
    scheduleId: textOrNull(row.schedule_id),
    content: text(row.content),
    createdAt: text(row.created_at),
    updatedAt: text(row.updated_at),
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
