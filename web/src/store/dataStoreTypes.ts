// The shape of the data store, and what each group of its actions is built
// from: the store's own get and set and the undo steps around them.
import type {
  DataSet,
  Event,
  EventDraft,
  Link,
  Note,
  Occurrence,
  Schedule,
  Settings,
  Template,
} from "../model/records";
import type { historyFor } from "./history";
import type { InitOptions } from "./initStore";

/** The user's data set, and how loading it went. */
export interface DataState extends DataSet {
  /** False until `init` has ended, successfully or not. */
  readonly ready: boolean;
  /** Why the database could not be used; the main window then offers recovery. */
  readonly error: string | null;
}

/** Fields of an event to save; an id or time stamps in it are replaced. */
export type EventFields = EventDraft & Partial<Pick<Event, "id" | "createdAt" | "updatedAt">>;
export type TemplateFields = Omit<Template, "id"> & { readonly id?: string };

export interface DataActions {
  init(options: InitOptions): Promise<void>;
  reload(): Promise<void>;
  addSchedule(partial?: Partial<Schedule>): Promise<Schedule>;
  updateSchedule(id: string, patch: Partial<Schedule>): Promise<void>;
  duplicateSchedule(id: string): Promise<Schedule | null>;
  deleteSchedule(id: string): Promise<void>;
  saveEvent(fields: EventFields, id?: string | null): Promise<Event>;
  duplicateEvent(id: string): Promise<Event | null>;
  deleteEvent(id: string, silent?: boolean): Promise<void>;
  skipDay(id: string, date: string, silent?: boolean): Promise<void>;
  moveOccurrence(occurrence: Occurrence, newStart: Date, newEnd: Date, mode: string): Promise<void>;
  commitEvents(list: readonly Event[]): Promise<void>;
  toggleDone(id: string, date: string, value?: boolean): Promise<void>;
  setSummary(id: string, date: string, text: string): Promise<void>;
  importEvents(drafts: readonly EventDraft[]): Promise<number>;
  saveLink(fields: Partial<Link>, id?: string | null): Promise<Link>;
  deleteLink(id: string): Promise<void>;
  saveNote(fields: Partial<Note>): Promise<Note>;
  /** `saveNote` that also answers why the write failed (null once it reached the database); autosave shows it. */
  writeNote(fields: Partial<Note>): Promise<{ readonly note: Note; readonly error: string | null }>;
  deleteNote(id: string): Promise<void>;
  /** Answers whether the settings were written (a failure has been reported as a failed save). */
  updateSettings(patch: Partial<Settings>): Promise<boolean>;
  saveTemplate(template: TemplateFields): Promise<void>;
  deleteTemplate(id: string): Promise<void>;
  batch(label: string, fn: () => unknown): Promise<void>;
  restore(data: DataSet): Promise<void>;
  undo(): Promise<void>;
  redo(): Promise<void>;
}

export type DataStoreState = DataState & DataActions;

/** What a group of actions works with. */
export interface StoreParts extends ReturnType<typeof historyFor> {
  get(): DataStoreState;
  set(partial: Partial<DataState>): void;
}

/** A group of the store's actions, built once over the store's parts. */
export type ActionGroup<K extends keyof DataActions> = (parts: StoreParts) => Pick<DataActions, K>;
