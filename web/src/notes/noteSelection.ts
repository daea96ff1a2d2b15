// Which note the notes screen shows: stored under "trelvik.note" so that the
// home screen and the command palette can choose one before switching to the
// screen, and announced so that a screen already showing follows at once.
import { uiStore, type UiStore } from "../ui/uiStore";

export const NOTE_STORAGE_KEY = "trelvik.note";
export const NOTES_PANEL_STORAGE_KEY = "trelvik.notes-panel";

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

function browserStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function read(key: string, storage: Storage | null): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(key: string, value: string, storage: Storage | null): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // ignored: the choice holds for this page's life only
  }
}

const listeners = new Set<(id: string) => void>();

export function storedNoteId(storage: Storage | null = browserStorage()): string | null {
  return read(NOTE_STORAGE_KEY, storage);
}

/** Stores the choice and tells a notes screen on show to switch to it. */
export function storeNoteId(id: string, storage: Storage | null = browserStorage()): void {
  write(NOTE_STORAGE_KEY, id, storage);
  for (const listener of [...listeners]) listener(id);
}

/** Called with every id chosen from elsewhere; answers the unsubscribe. */
export function onNoteChosen(listener: (id: string) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Opens the notes screen on the note (home screen and palette). */
export function openNote(id: string, ui: UiStore = uiStore): void {
  storeNoteId(id);
  ui.getState().go("notes");
}

/** "0" hides the summaries panel; any other value or none shows it. */
export function storedPanelShown(storage: Storage | null = browserStorage()): boolean {
  return read(NOTES_PANEL_STORAGE_KEY, storage) !== "0";
}

export function storePanelShown(shown: boolean, storage: Storage | null = browserStorage()): void {
  write(NOTES_PANEL_STORAGE_KEY, shown ? "1" : "0", storage);
}
