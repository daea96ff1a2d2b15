// Short in-app notices: the last three are kept, each expires on its own timer.
import { uiStore, type SnackbarAction, type UiStore } from "./uiStore";

export const SNACKBAR_MS = 3000;
export const SNACKBAR_ACTION_MS = 6000;
const KEPT = 3;

let nextId = 1;

// Stops watching a lapsing action, by snackbar id.
const watching = new Map<number, () => void>();

function stopWatching(id: number): void {
  watching.get(id)?.();
  watching.delete(id);
}

/** The snackbar keeps its text but loses a button that would no longer do anything. */
function dropAction(id: number, store: UiStore): void {
  const { toasts } = store.getState();
  if (toasts.some((t) => t.id === id && t.action)) {
    store.setState({ toasts: toasts.map((t) => (t.id === id ? { id: t.id, text: t.text } : t)) });
  }
}

export function showSnackbar(text: string, action?: SnackbarAction, store: UiStore = uiStore): void {
  const id = nextId++;
  // An action that has lapsed already is left out, and the snackbar is a plain one.
  let shown = action;
  let placed = false;
  const stop = action?.watch?.(() => {
    shown = undefined;
    if (!placed) return;
    stopWatching(id);
    dropAction(id, store);
  });
  if (stop && !shown) stop();
  const snackbar = shown ? { id, text, action: shown } : { id, text };
  const { toasts } = store.getState();
  const pushedOut = toasts.slice(0, Math.max(0, toasts.length - (KEPT - 1)));
  store.setState({ toasts: [...toasts.slice(-(KEPT - 1)), snackbar] });
  for (const t of pushedOut) stopWatching(t.id);
  if (stop && shown) watching.set(id, stop);
  placed = true;
  setTimeout(() => dismissSnackbar(id, store), shown ? SNACKBAR_ACTION_MS : SNACKBAR_MS);
}

/** Removes the snackbar if it is still shown; later calls find nothing. */
export function dismissSnackbar(id: number, store: UiStore = uiStore): void {
  stopWatching(id);
  const { toasts } = store.getState();
  if (toasts.some((t) => t.id === id)) store.setState({ toasts: toasts.filter((t) => t.id !== id) });
}
