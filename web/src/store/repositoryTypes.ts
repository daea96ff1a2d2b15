// What every repository of the user's records offers: the SQL one inside
// the desktop shell, the preview one in an ordinary browser, the tests' one.
import type { DataSet, Event, Link, Note, Schedule, Settings } from "../model/records";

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
