// The page's single source of truth for the user's records. Every mutating
// action changes memory first (screens update at once), then writes through
// `persist`, which broadcasts the change to the other windows. Changes of
// schedules, events and links are recorded as undo steps. The actions come in
// groups by the records they change, composed here into the one store.
import { create } from "zustand";
import { defaultSettings, type DataSet, type Event } from "../model/records";
import { dataSetActions } from "./dataSetActions";
import type { DataState, DataStoreState } from "./dataStoreTypes";
import { eventActions } from "./eventActions";
import { historyFor } from "./history";
import type { InitOptions } from "./initStore";
import { linkActions } from "./linkActions";
import { markActions } from "./markActions";
import { noteActions } from "./noteActions";
import { scheduleActions } from "./scheduleActions";
import { settingsActions } from "./settingsActions";

export { persist, stampRecord } from "./persist";
export { buildSeedData } from "./seed";
export { undoHistory } from "./history";
export type { DataState, DataStoreState } from "./dataStoreTypes";

export const dataStore = create<DataStoreState>()((set, get) => {
  const parts = { get, set, ...historyFor(get, set) };
  return {
    schedules: [],
    events: [],
    links: [],
    notes: [],
    settings: defaultSettings,
    ready: false,
    error: null,
    ...dataSetActions(parts),
    ...scheduleActions(parts),
    ...eventActions(parts),
    ...markActions(parts),
    ...linkActions(parts),
    ...noteActions(parts),
    ...settingsActions(parts),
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
