// The JSON backup file: the whole data set behind a small header. Writing is
// a plain envelope; reading checks the header and rebuilds every record field
// by field, so a hand-edited or damaged file can never put a malformed record
// into the store or make a restore fail halfway.
import { uiText } from "../i18n/language";
import { isDateTimeText, parseDate } from "../model/dates";
import { newId, nowIso } from "../model/ids";
import {
  defaultSettings,
  type DataSet,
  type Event,
  type Link,
  type Note,
  type Recurrence,
  type Schedule,
  type Settings,
} from "../model/records";
import { isWeekday } from "../model/recurrence";
import { settingFits } from "../store/sqlRows";

export const BACKUP_FORMAT = "trelvik-backup";
/** The name the earlier product wrote; such files are read like ours. */
export const LEGACY_BACKUP_FORMAT = "kobu-backup";
export const BACKUP_VERSION = 1;

export interface BackupFile extends DataSet {
  readonly format: typeof BACKUP_FORMAT;
  readonly version: typeof BACKUP_VERSION;
  /** ISO 8601 in UTC with milliseconds. */
  readonly exportedAt: string;
}

/** The header first, then the data set's five members. */
export function backupEnvelope(data: DataSet): BackupFile {
  return {
    format: BACKUP_FORMAT,
    version: BACKUP_VERSION,
    exportedAt: nowIso(),
    schedules: data.schedules,
    events: data.events,
    links: data.links,
    notes: data.notes,
    settings: data.settings,
  };
}

/** Compact JSON of the envelope: what automatic backups and safety copies hold. */
export function backupText(data: DataSet): string {
  return JSON.stringify(backupEnvelope(data));
}

/** Thrown by `readBackup`; its message is one of the three catalogue texts. */
export class BackupError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "BackupError";
  }
}

type Obj = { readonly [key: string]: unknown };

function isObject(value: unknown): value is Obj {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isText(value: unknown): value is string {
  return typeof value === "string";
}

// JSON can spell numbers too large for a double ("1e400" reads as Infinity),
// which no column can store: only finite numbers count as numbers.
function isNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function textOr(value: unknown, fallback: string): string {
  return isText(value) ? value : fallback;
}

function objects(value: unknown): Obj[] {
  return Array.isArray(value) ? value.filter(isObject) : [];
}

// The parsed file is ours alone, so a list or map that needs no repair is
// kept as it is: a large backup then makes far less garbage.
function texts(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.every(isText) ? (value as string[]) : value.filter(isText);
}

function textMembers(value: unknown): Record<string, string> {
  if (!isObject(value)) return {};
  const entries = Object.entries(value);
  if (entries.every(([, v]) => isText(v))) return value as Record<string, string>;
  const out: Record<string, string> = {};
  for (const [key, v] of entries) if (isText(v)) out[key] = v;
  return out;
}

/** Ids within one list are unique: a missing or repeated one gets a new id. */
function idKeeper(): (value: unknown) => string {
  const taken = new Set<string>();
  return (value) => {
    const id = isText(value) && value !== "" && !taken.has(value) ? value : newId();
    taken.add(id);
    return id;
  };
}

/** Any JSON value as a valid repeat rule. */
export function normalizeRecurrence(value: unknown): Recurrence {
  if (!isObject(value)) return { kind: "none" };
  const interval = isNumber(value.interval) && value.interval >= 1 ? Math.floor(value.interval) : 1;
  const until = isText(value.until) ? value.until : undefined;
  if (value.kind === "daily")
    return until === undefined ? { kind: "daily", interval } : { kind: "daily", interval, until };
  if (value.kind === "weekly" && Array.isArray(value.days)) {
    const days = value.days.filter(isWeekday);
    return until === undefined ? { kind: "weekly", days, interval } : { kind: "weekly", days, interval, until };
  }
  return { kind: "none" };
}

function readSchedules(list: unknown, now: string, untitled: string): Schedule[] {
  const keepId = idKeeper();
  return objects(list).map((s, i) => ({
    id: keepId(s.id),
    name: textOr(s.name, untitled),
    color: textOr(s.color, "#0090FF"),
    icon: textOr(s.icon, ""),
    visible: s.visible !== false,
    position: isNumber(s.position) ? s.position : i,
    createdAt: textOr(s.createdAt, now),
  }));
}

function readEvents(list: unknown, kept: ReadonlySet<string>, now: string, untitled: string): Event[] {
  const keepId = idKeeper();
  const out: Event[] = [];
  for (const e of objects(list)) {
    const { scheduleId, start, end } = e;
    if (!isText(scheduleId) || !kept.has(scheduleId) || !isDateTimeText(start) || !isDateTimeText(end)) continue;
    out.push({
      id: keepId(e.id),
      scheduleId,
      title: textOr(e.title, untitled),
      start,
      end,
      allDay: e.allDay === true,
      recurrence: normalizeRecurrence(e.recurrence),
      location: textOr(e.location, ""),
      note: textOr(e.note, ""),
      url: textOr(e.url, ""),
      tags: texts(e.tags),
      exceptions: texts(e.exceptions),
      done: texts(e.done),
      summaries: textMembers(e.summaries),
      // Math.round rounds a half up, which for numbers of at least 0 is what is wanted.
      remindMin: isNumber(e.remindMin) && e.remindMin >= 0 ? Math.round(e.remindMin) : null,
      sourceKey: isText(e.sourceKey) ? e.sourceKey : null,
      createdAt: textOr(e.createdAt, now),
      updatedAt: textOr(e.updatedAt, now),
    });
  }
  return out;
}

function keptScheduleId(value: unknown, kept: ReadonlySet<string>): string | null {
  return isText(value) && kept.has(value) ? value : null;
}

function readLinks(list: unknown, kept: ReadonlySet<string>, now: string): Link[] {
  const keepId = idKeeper();
  return objects(list)
    .filter((l): l is Obj & { url: string } => isText(l.url) && l.url !== "")
    .map((l, i) => ({
      id: keepId(l.id),
      title: textOr(l.title, l.url),
      url: l.url,
      scheduleId: keptScheduleId(l.scheduleId, kept),
      position: isNumber(l.position) ? l.position : i,
      createdAt: textOr(l.createdAt, now),
    }));
}

function readNotes(list: unknown, kept: ReadonlySet<string>, now: string, untitled: string): Note[] {
  const keepId = idKeeper();
  return objects(list).map((n) => ({
    id: keepId(n.id),
    title: textOr(n.title, untitled),
    scheduleId: keptScheduleId(n.scheduleId, kept),
    content: textOr(n.content, ""),
    createdAt: textOr(n.createdAt, now),
    updatedAt: textOr(n.updatedAt, now),
  }));
}

/**
 * The defaults overlaid with the file's values. A known key keeps its default
 * when the file's value is of another kind, as when loading from the
 * database; keys this version does not know are carried along untouched.
 */
function readSettings(value: unknown): Settings {
  const out: Record<string, unknown> = { ...defaultSettings };
  if (isObject(value)) {
    for (const [key, v] of Object.entries(value)) {
      if (!Object.hasOwn(defaultSettings, key) || settingFits(key, v)) out[key] = v;
    }
  }
  return out as unknown as Settings;
}

/** Backup text to a data set; throws a `BackupError` with one of the three catalogue texts. */
export function readBackup(text: string): DataSet {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text) as unknown;
  } catch {
    throw new BackupError(uiText.backup.notJson);
  }
  if (
    !isObject(parsed) ||
    (parsed.format !== BACKUP_FORMAT && parsed.format !== LEGACY_BACKUP_FORMAT) ||
    !Array.isArray(parsed.schedules) ||
    !Array.isArray(parsed.events)
  ) {
    throw new BackupError(uiText.backup.notOurs);
  }
  if (typeof parsed.version === "number" && parsed.version > BACKUP_VERSION) throw new BackupError(uiText.backup.newer);

  const now = nowIso();
  const untitled = uiText.common.untitled;
  const schedules = readSchedules(parsed.schedules, now, untitled);
  const kept = new Set(schedules.map((s) => s.id));
  return {
    schedules,
    events: readEvents(parsed.events, kept, now, untitled),
    links: readLinks(parsed.links, kept, now),
    notes: readNotes(parsed.notes, kept, now, untitled),
    settings: readSettings(parsed.settings),
  };
}

const NAME_DATE_RE = /(\d{4})-(\d{2})-(\d{2})\.json$/;

/** The "yyyy-MM-dd" a backup file name ends with, when it is a real calendar date. */
export function backupDateFromName(name: string): string | null {
  const m = NAME_DATE_RE.exec(name);
  if (!m) return null;
  const date = `${m[1]}-${m[2]}-${m[3]}`;
  return Number.isNaN(parseDate(date).getTime()) ? null : date;
}
