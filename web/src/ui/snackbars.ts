// Short in-app notices: the last three are kept, each expires on its own timer.
import { uiStore, type SnackbarAction, type UiStore } from "./uiStore";

export const SNACKBAR_MS = 3000;
export const SNACKBAR_ACTION_MS = 6000;
const KEPT = 3;

let nextId = 1;

export function showSnackbar(text: string, action?: SnackbarAction, store: UiStore = uiStore): void {
  const id = nextId++;
  const snackbar = action ? { id, text, action } : { id, text };
  store.setState((s) => ({ toasts: [...s.toasts.slice(-(KEPT - 1)), snackbar] }));
  setTimeout(() => dismissSnackbar(id, store), action ? SNACKBAR_ACTION_MS : SNACKBAR_MS);
}

/** Removes the snackbar if it is still shown; later calls find nothing. */
export function dismissSnackbar(id: number, store: UiStore = uiStore): void {
  const { toasts } = store.getState();
  if (toasts.some((t) => t.id === id)) store.setState({ toasts: toasts.filter((t) => t.id !== id) });
}
