// The repository of an ordinary browser (development and preview): the whole
// data set in memory, mirrored to one browser-storage key after every change.
import { defaultSettings, type DataSet, type Settings } from "../model/records";
import type { Repository } from "./repositoryTypes";

export const PREVIEW_STORAGE_KEY = "trelvik.preview-data";

export interface PreviewStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

type Loose = Record<string, unknown>;

function isObject(value: unknown): value is Loose {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function records(value: unknown): Loose[] {
  return Array.isArray(value) ? value.filter(isObject) : [];
}

function kindOf(value: unknown): string {
  return Array.isArray(value) ? "array" : value === null ? "null" : typeof value;
}

/** Defaults overlaid with what was stored; a known key of another kind keeps its default. */
function settingsOver(stored: unknown): Settings {
  const out: Loose = { ...defaultSettings };
  if (!isObject(stored)) return out as unknown as Settings;
  const defaults = defaultSettings as unknown as Loose;
  for (const [key, value] of Object.entries(stored)) {
    if (!Object.hasOwn(defaults, key) || kindOf(value) === kindOf(defaults[key])) out[key] = value;
  }
  return out as unknown as Settings;
}

/** The stored data set with the fields that older previews lacked filled in. */
export function previewDataFrom(text: string | null): DataSet {
  let parsed: unknown = null;
  try {
    parsed = text === null ? null : JSON.parse(text);
  } catch {
    parsed = null;
  }
  if (!isObject(parsed)) return { schedules: [], events: [], links: [], notes: [], settings: { ...defaultSettings } };
  const events = records(parsed.events).map((e) => ({
    ...e,
    done: Array.isArray(e.done) ? e.done : [],
    summaries: isObject(e.summaries) ? e.summaries : {},
    remindMin: typeof e.remindMin === "number" ? e.remindMin : null,
  }));
  return {
    schedules: records(parsed.schedules),
    events,
    links: records(parsed.links),
    notes: records(parsed.notes),
    settings: settingsOver(parsed.settings),
  } as unknown as DataSet;
}

function copy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

function merged<T extends { id: string }>(list: readonly T[], changes: readonly T[]): T[] {
  const out = [...list];
  for (const record of changes) {
    const at = out.findIndex((r) => r.id === record.id);
    if (at >= 0) out[at] = record;
    else out.push(record);
  }
  return out;
}

function defaultStorage(): PreviewStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function createPreviewRepository(storage: PreviewStorage | null = defaultStorage()): Repository {
  let stored: string | null = null;
  try {
    stored = storage?.getItem(PREVIEW_STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  let data: DataSet = previewDataFrom(stored);

  const change = async (next: DataSet): Promise<void> => {
    data = next;
    try {
      storage?.setItem(PREVIEW_STORAGE_KEY, JSON.stringify(data));
    } catch {
      // A full or refused storage only costs the copy for the next visit.
    }
  };

  return {
    load: async () => copy(data),
    // Everything is in memory already: the whole list is a superset.
    loadRange: async () => copy({ schedules: data.schedules, events: data.events, settings: data.settings }),
    saveSchedules: (list) => change({ ...data, schedules: merged(data.schedules, copy(list)) }),
    saveEvents: (list) => change({ ...data, events: merged(data.events, copy(list)) }),
    saveLinks: (list) => change({ ...data, links: merged(data.links, copy(list)) }),
    saveNotes: (list) => change({ ...data, notes: merged(data.notes, copy(list)) }),
    deleteSchedule: (id) =>
      change({
        ...data,
        schedules: data.schedules.filter((s) => s.id !== id),
        events: data.events.filter((e) => e.scheduleId !== id),
        links: data.links.map((l) => (l.scheduleId === id ? { ...l, scheduleId: null } : l)),
      }),
    deleteEvents: (ids) => {
      const gone = new Set(ids);
      return change({ ...data, events: data.events.filter((e) => !gone.has(e.id)) });
    },
    deleteLink: (id) => change({ ...data, links: data.links.filter((l) => l.id !== id) }),
    deleteNote: (id) => change({ ...data, notes: data.notes.filter((n) => n.id !== id) }),
    saveSettings: (settings) => change({ ...data, settings: copy(settings) }),
    replaceAll: (next) => change(copy(next)),
    close: async () => undefined,
  };
}
