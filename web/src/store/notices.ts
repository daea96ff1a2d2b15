// What the data store has to tell the person (a write that failed, a step
// undone), handed to whoever listens: the main window shows each as a
// snackbar. The store itself knows nothing of how it is shown.
import type { HistoryEntry } from "./undoHistory";

export type StoreNotice =
  | { readonly kind: "saveFailed"; readonly message: string }
  | { readonly kind: "duplicated" }
  /** `step`: the undo step of the removal, null when it recorded none. */
  | { readonly kind: "deleted"; readonly step: HistoryEntry | null }
  | { readonly kind: "skipped"; readonly step: HistoryEntry | null }
  | { readonly kind: "nothingToUndo" }
  | { readonly kind: "undone"; readonly step: HistoryEntry }
  | { readonly kind: "redone"; readonly step: HistoryEntry }
  /** The outcome of a restore chosen before the restart. */
  | { readonly kind: "restored" }
  | { readonly kind: "restoreFailed"; readonly message: string };

export type StoreListener = (notice: StoreNotice) => void;

const listeners = new Set<StoreListener>();
// Notices given before anyone listens: the main window's snackbars are loaded
// beside the store, not before it, and a failed first write must still show.
// A window that never listens keeps only the latest few.
const early: StoreNotice[] = [];
const EARLY_KEPT = 20;

/** Calls `listener` with every notice kept from before the first listener, then with every later one; answers the function that stops it. */
export function listenToStore(listener: StoreListener): () => void {
  listeners.add(listener);
  for (const notice of early.splice(0)) listener(notice);
  return () => listeners.delete(listener);
}

export function notify(notice: StoreNotice): void {
  if (listeners.size === 0) {
    early.push(notice);
    if (early.length > EARLY_KEPT) early.shift();
    return;
  }
  for (const listener of [...listeners]) listener(notice);
}
