// The page's one way to read and write the user's records: the SQL
// repository inside the desktop shell, the preview repository (browser
// storage) in an ordinary browser.
import type { DataSet, Event, Link, Note, Schedule, Settings } from "../model/records";
import { isDesktopShell } from "../platform/bridge";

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

/** Why the database cannot be used; the data store shows it as its error. */
export class DatabaseOpenError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "DatabaseOpenError";
  }
}

/** The message of an error object, or the text form of anything else thrown. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

let repository: Promise<Repository> | null = null;

/**
 * Decided once per page; a failed open stays failed until the page reloads.
 * `readAll`: the first full load is asked for along with the open.
 */
export function getRepository(options: { readonly readAll?: boolean } = {}): Promise<Repository> {
  repository ??= isDesktopShell()
    ? import("./sqlRepository").then((m) => m.createSqlRepository(undefined, options.readAll === true))
    : import("./previewRepository").then((m) => m.createPreviewRepository());
  return repository;
}
