// The page's single source of truth for the user's records. Every mutating
// action changes memory first (screens update at once), then writes through
// `persist`, which broadcasts the change to the other windows. Changes of
// schedules, events and links are recorded as undo steps.
import { create } from "zustand";
import { uiText } from "../i18n/language";
import { formatDateTime, localDayNumber } from "../model/dates";
import { newId, nowIso } from "../model/ids";
import { addException, shiftMarks, withDone, withSummary } from "../model/marks";
import {
  defaultSettings,
  type DataSet,
  type Event,
  type EventDraft,
  type Link,
  type Note,
  type Occurrence,
  type Schedule,
  type Settings,
  type Template,
} from "../model/records";
import { isRecurring } from "../model/recurrence";
import { moveSeriesParts, splitOccurrence } from "../model/seriesEdits";
import { paletteColor } from "../ui/colors";
import { showSnackbar } from "../ui/snackbars";
import { mapChanged, nextPosition, removeWhere, upsertById } from "./listEdits";
import { persist, persistChecked, persistReporting, stampRecord } from "./persist";
import { getRepository } from "./repository";
import { initStore, type InitOptions } from "./initStore";
import { applyPendingRestore } from "../io/backupRecovery";
import { historyFor, redoStepAction, undoHistory, undoStepAction, whenStepRecorded } from "./history";

export { persist, stampRecord } from "./persist";
export { buildSeedData } from "./seed";
export { undoHistory } from "./history";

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
  /** Answers whether the settings were written (a failure has shown its snackbar). */
  updateSettings(patch: Partial<Settings>): Promise<boolean>;
  saveTemplate(template: TemplateFields): Promise<void>;
  deleteTemplate(id: string): Promise<void>;
  batch(label: string, fn: () => unknown): Promise<void>;
  restore(data: DataSet): Promise<void>;
  undo(): Promise<void>;
  redo(): Promise<void>;
}

export type DataStoreState = DataState & DataActions;

function snackbarWithUndo(text: string): void {
  whenStepRecorded((step) => showSnackbar(text, undoStepAction(step, () => dataStore.getState().undo())));
}

let initPromise: Promise<void> | null = null;

export const dataStore = create<DataStoreState>()((set, get) => {
  const { undoable, applySnapshot } = historyFor(get, set);
  const eventById = (id: string) => get().events.find((e) => e.id === id);

  const commitEvents = undoable("commitEvents", async (list: readonly Event[]) => {
    if (list.length === 0) return;
    set({ events: upsertById(get().events, list) });
    await persist((r) => r.saveEvents(list));
  });

  const addSchedule = undoable("addSchedule", async (partial: Partial<Schedule> = {}) => {
    const { schedules } = get();
    const schedule: Schedule = {
      id: newId(),
      name: uiText.schedules.defaultName,
      color: paletteColor(schedules.length),
      icon: "📅",
      visible: true,
      position: nextPosition(schedules),
      createdAt: nowIso(),
      ...partial,
    };
    set({ schedules: [...schedules, schedule] });
    await persist((r) => r.saveSchedules([schedule]));
    return schedule;
  });

  const saveEvent = undoable("saveEvent", async (fields: EventFields, id?: string | null) => {
    const existing = id ? eventById(id) : undefined;
    const record: Event = existing ? stampRecord(fields, existing.id, existing.createdAt) : stampRecord(fields);
    set({ events: upsertById(get().events, [record]) });
    await persist((r) => r.saveEvents([record]));
    return record;
  });

  const updateSettings = async (patch: Partial<Settings>) => {
    const settings: Settings = { ...get().settings, ...patch };
    set({ settings });
    return persistChecked((r) => r.saveSettings(settings));
  };

  const stamped = (event: Event): Event => ({ ...event, updatedAt: nowIso() });

  const writeNote = async (fields: Partial<Note>) => {
    const { notes } = get();
    const old = fields.id ? notes.find((n) => n.id === fields.id) : undefined;
    const now = nowIso();
    const note: Note = old
      ? { ...old, ...fields, id: old.id, updatedAt: now }
      : { id: newId(), title: "", scheduleId: null, content: "", createdAt: now, updatedAt: now, ...fields };
    set({ notes: old ? upsertById(notes, [note]) : [note, ...notes] });
    const error = await persistReporting((r) => r.saveNotes([note]));
    return { note, error };
  };

  return {
    schedules: [],
    events: [],
    links: [],
    notes: [],
    settings: defaultSettings,
    ready: false,
    error: null,

    init: (options) => (initPromise ??= initStore({ applyPendingRestore, ...options }, (state) => set(state))),

    reload: async () => {
      const data = await (await getRepository()).load();
      set({ schedules: data.schedules, events: data.events, links: data.links, notes: data.notes, settings: data.settings });
    },

    addSchedule,

    updateSchedule: undoable("updateSchedule", async (id: string, patch: Partial<Schedule>) => {
      const old = get().schedules.find((s) => s.id === id);
      if (!old) return;
      const schedule: Schedule = { ...old, ...patch, id: old.id };
      set({ schedules: upsertById(get().schedules, [schedule]) });
      await persist((r) => r.saveSchedules([schedule]));
    }),

    duplicateSchedule: undoable("duplicateSchedule", async (id: string) => {
      const old = get().schedules.find((s) => s.id === id);
      if (!old) return null;
      const copy = await addSchedule({ name: uiText.schedules.copy(old.name), color: old.color, icon: old.icon });
      const events = get()
        .events.filter((e) => e.scheduleId === old.id)
        .map((e): Event => stampRecord({ ...e, scheduleId: copy.id, sourceKey: null }));
      if (events.length > 0) {
        set({ events: [...get().events, ...events] });
        await persist((r) => r.saveEvents(events));
      }
      return copy;
    }),

    deleteSchedule: undoable("deleteSchedule", async (id: string) => {
      const s = get();
      set({
        schedules: removeWhere(s.schedules, (x) => x.id === id),
        events: removeWhere(s.events, (e) => e.scheduleId === id),
        links: mapChanged(s.links, (l) => (l.scheduleId === id ? { ...l, scheduleId: null } : l)),
      });
      await persist((r) => r.deleteSchedule(id));
    }),

    saveEvent,

    duplicateEvent: undoable("duplicateEvent", async (id: string) => {
      const event = eventById(id);
      if (!event) return null;
      const copy = await saveEvent({ ...event, done: [], summaries: {}, sourceKey: null });
      showSnackbar(uiText.toast.duplicated);
      return copy;
    }),

    deleteEvent: undoable("deleteEvent", async (id: string, silent = false) => {
      if (!eventById(id)) return;
      set({ events: removeWhere(get().events, (e) => e.id === id) });
      await persist((r) => r.deleteEvents([id]));
      if (!silent) snackbarWithUndo(uiText.toast.deleted);
    }),

    skipDay: undoable("skipDay", async (id: string, date: string, silent = false) => {
      const event = eventById(id);
      if (!event) return;
      const record = stamped(addException(event, date));
      set({ events: upsertById(get().events, [record]) });
      await persist((r) => r.saveEvents([record]));
      if (!silent) snackbarWithUndo(uiText.toast.skipped);
    }),

    moveOccurrence: undoable("moveOccurrence", async (occurrence: Occurrence, newStart: Date, newEnd: Date, mode: string) => {
      // The stored record, not the occurrence's copy: it may have changed since the expansion.
      const event = eventById(occurrence.event.id);
      if (!event) return;
      const start = formatDateTime(newStart);
      const end = formatDateTime(newEnd);
      if (!isRecurring(event)) {
        const days = localDayNumber(newStart) - localDayNumber(occurrence.start);
        await commitEvents([{ ...shiftMarks(event, days), start, end, updatedAt: nowIso() }]);
      } else if (mode === "all") {
        // A move that one rule cannot follow leaves a second series beside the first.
        const parts = moveSeriesParts(event, occurrence.start, newStart, newEnd.getTime() - newStart.getTime());
        await commitEvents([stamped(parts.series), ...(parts.extra ? [stampRecord(parts.extra)] : [])]);
      } else {
        const { id: _id, createdAt: _c, updatedAt: _u, ...rest } = event;
        const { series, single } = splitOccurrence(event, occurrence.date, { ...rest, start, end });
        await commitEvents([stamped(series), stampRecord(single)]);
      }
    }),

    commitEvents,

    toggleDone: undoable("toggleDone", async (id: string, date: string, value?: boolean) => {
      const event = eventById(id);
      if (!event) return;
      const mark = value ?? !(event.done ?? []).includes(date);
      await commitEvents([stamped(withDone(event, date, mark))]);
    }),

    setSummary: undoable("setSummary", async (id: string, date: string, text: string) => {
      const event = eventById(id);
      if (!event) return;
      const summaries = event.summaries ?? {};
      const stored = Object.hasOwn(summaries, date) ? summaries[date] : "";
      if (text === stored) return;
      await commitEvents([stamped(withSummary(event, date, text))]);
    }),

    importEvents: undoable("importEvents", async (drafts: readonly EventDraft[]) => {
      if (drafts.length === 0) return 0;
      const events = drafts.map((d): Event => stampRecord(d));
      set({ events: [...get().events, ...events] });
      await persist((r) => r.saveEvents(events));
      return drafts.length;
    }),

    saveLink: undoable("saveLink", async (fields: Partial<Link>, id?: string | null) => {
      const { links } = get();
      const old = id ? links.find((l) => l.id === id) : undefined;
      const link: Link = old
        ? { ...old, ...fields, id: old.id }
        : { id: newId(), title: "", url: "", scheduleId: null, position: nextPosition(links), createdAt: nowIso(), ...fields };
      set({ links: upsertById(links, [link]) });
      await persist((r) => r.saveLinks([link]));
      return link;
    }),

    deleteLink: undoable("deleteLink", async (id: string) => {
      if (!get().links.some((l) => l.id === id)) return;
      set({ links: removeWhere(get().links, (l) => l.id === id) });
      await persist((r) => r.deleteLink(id));
      snackbarWithUndo(uiText.toast.deleted);
    }),

    saveNote: async (fields) => (await writeNote(fields)).note,

    writeNote,

    deleteNote: async (id) => {
      set({ notes: removeWhere(get().notes, (n) => n.id === id) });
      await persist((r) => r.deleteNote(id));
    },

    updateSettings,

    saveTemplate: async (fields) => {
      const template: Template = { ...fields, id: fields.id || newId() };
      await updateSettings({ templates: upsertById(get().settings.templates ?? [], [template]) });
    },

    deleteTemplate: async (id) => {
      await updateSettings({ templates: (get().settings.templates ?? []).filter((t) => t.id !== id) });
    },

    batch: undoable("batch", async (_label: string, fn: () => unknown) => {
      await fn();
    }),

    restore: async (data) => {
      set({ schedules: data.schedules, events: data.events, links: data.links, notes: data.notes, settings: data.settings });
      await persist((r) => r.replaceAll(data));
      undoHistory.clear();
    },

    undo: async () => {
      const entry = undoHistory.undo();
      if (!entry) {
        showSnackbar(uiText.history.nothing);
        return;
      }
      await applySnapshot(entry.before);
      showSnackbar(uiText.history.undone(entry.label), redoStepAction(entry, () => get().redo()));
    },

    redo: async () => {
      const entry = undoHistory.redo();
      if (!entry) return;
      await applySnapshot(entry.after);
      showSnackbar(uiText.history.redone(entry.label));
    },
  };
});

/** The hook screens read slices of the data store with. */
export const useDataStore = dataStore;

/** Starts the main window's data store: opens the database and seeds the first run. */
export function initDataStore(options: Partial<InitOptions> = {}): Promise<void> {
  return dataStore.getState().init({ seed: true, ...options });
}

/** Events of the visible schedules. */
export function visibleEvents(state: Pick<DataState, "schedules" | "events">): Event[] {
  const visible = new Set(state.schedules.filter((s) => s.visible).map((s) => s.id));
  return state.events.filter((e) => visible.has(e.scheduleId));
}

/** Everything the store holds now, the very lists: what backups and exports write. */
export function fullSnapshot(): DataSet {
  const { schedules, events, links, notes, settings } = dataStore.getState();
  return { schedules, events, links, notes, settings };
}

// End-to-end tests of the real program drive the store from WebDriver; the
// handle exists only in a page under automation, never in normal use.
declare global {
  interface Window {
    __TRELVIK_DATA__?: typeof dataStore;
  }
}
if (typeof window !== "undefined" && typeof navigator !== "undefined" && navigator.webdriver === true) {
  window.__TRELVIK_DATA__ = dataStore;
}
