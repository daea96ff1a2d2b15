// The two shared questions. Each is a promise settled by the dialog that the
// main window's root mounts once (ConfirmDialog, SeriesDialog).
import { uiStore, type ConfirmRequest, type SeriesScope, type UiStore } from "./uiStore";

export interface ConfirmOptions {
  readonly title: string;
  readonly text: string;
  /** Label of the confirm button. */
  readonly ok: string;
  /** A red confirm button. */
  readonly danger?: boolean;
}

/**
 * Resolves true or false. A second question asked while one is open replaces
 * it; the replaced one then answers false, so its caller is never left waiting.
 */
export function askConfirm(options: ConfirmOptions, store: UiStore = uiStore): Promise<boolean> {
  return new Promise<boolean>((settle) => {
    let answered = false;
    const request: ConfirmRequest = {
      title: options.title,
      text: options.text,
      ok: options.ok,
      danger: options.danger ?? false,
      resolve: (value) => {
        if (answered) return;
        answered = true;
        // Clear only our own request: a newer one may already stand in its place.
        if (store.getState().confirm === request) store.setState({ confirm: null });
        settle(value);
      },
    };
    const replaced = store.getState().confirm;
    store.setState({ confirm: request });
    replaced?.resolve(false);
  });
}

/** Resolves "one", "all" or null (cancelled); a replaced question answers null. */
export function askSeriesScope(store: UiStore = uiStore): Promise<SeriesScope | null> {
  return new Promise<SeriesScope | null>((settle) => {
    let answered = false;
    const request = {
      resolve: (value: SeriesScope | null) => {
        if (answered) return;
        answered = true;
        if (store.getState().series === request) store.setState({ series: null });
        settle(value);
      },
    };
    const replaced = store.getState().series;
    store.setState({ series: request });
    replaced?.resolve(null);
  });
}
