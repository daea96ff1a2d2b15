// The page's one way to read and write the user's records: the SQL
// repository inside the desktop shell, the preview repository (browser
// storage) in an ordinary browser.
import type { DataSet, Event, Link, Note, Schedule, Settings } from "../model/records";
import { sqlComponent } from "../platform/bridge";
// Part of the first script, not a module fetched after it: the main window
// asks for its data while React's code is still being evaluated.
import { createSqlRepository } from "./sqlRepository";

/** What a window that shows only a few days reads: no links, no notes, and of the events a superset of those with an occurrence in the days. */
export type RangeData = Pick<DataSet, "schedules" | "events" | "settings">;

export interface Repository {
  load(): Promise<DataSet>;
  /**
   * The schedules, the settings and the events that may have an occurrence
   * in [from, to): at least every one that has, perhaps a few more. Their
   * fields beyond what the expansion and the tag filter read may be empty.
   */
  loadRange(from: Date, to: Date): Promise<RangeData>;
  saveSchedules(schedules: readonly Schedule[]): Promise<void>;
  deleteSchedule(id: string): Promise<void>;
  saveEvents(events: readonly Event[]): Promise<void>;
  deleteEvents(ids: readonly string[]): Promise<void>;
  saveLinks(links: readonly Link[]): Promise<void>;
  deleteLink(id: string): Promise<void>;
  saveNotes(notes: readonly Note[]): Promise<void>;
  deleteNote(id: string): Promise<void>;
  saveSettings(settings: Settings): Promise<void>;
  replaceAll(data: DataSet): Promise<void>;
  close(): Promise<void>;
}

export { DatabaseOpenError, errorMessage } from "./openErrors";

let repository: Promise<Repository> | null = null;

/**
 * Decided once per page; a failed open stays failed until the page reloads.
 * `readAll`: the first full load is asked for along with the open.
 */
export function getRepository(options: { readonly readAll?: boolean } = {}): Promise<Repository> {
  const sql = sqlComponent();
  repository ??= sql
    ? createSqlRepository(sql, options.readAll === true)
    : import("./previewRepository").then((m) => m.createPreviewRepository());
  return repository;
}
