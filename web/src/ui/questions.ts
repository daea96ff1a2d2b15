// The two shared questions. Each is a promise settled by the dialog that the
// main window's root mounts once (ConfirmDialog, SeriesDialog).
import { uiStore, type ConfirmRequest, type SeriesRequest, type SeriesScope, type UiStore } from "./uiStore";

export interface ConfirmOptions {
  readonly title: string;
  readonly text: string;
  /** Label of the confirm button. */
  readonly ok: string;
  /** A red confirm button. */
  readonly danger?: boolean;
}

/**
 * Puts a question in its slot of the store. Its answer comes once, and clears
 * the slot only when it still holds this question; a question it replaces
 * answers `cancelled`, so that caller is never left waiting.
 */
function ask<T, R extends { resolve(value: T): void }>(
  slot: { get(): R | null; set(request: R | null): void },
  make: (resolve: (value: T) => void) => R,
  cancelled: T,
): Promise<T> {
  return new Promise<T>((settle) => {
    let answered = false;
    const request = make((value) => {
      if (answered) return;
      answered = true;
      if (slot.get() === request) slot.set(null);
      settle(value);
    });
    const replaced = slot.get();
    slot.set(request);
    replaced?.resolve(cancelled);
  });
}

/**
 * Resolves true or false. A second question asked while one is open replaces
 * it; the replaced one then answers false.
 */
export function askConfirm(options: ConfirmOptions, store: UiStore = uiStore): Promise<boolean> {
  return ask<boolean, ConfirmRequest>(
    { get: () => store.getState().confirm, set: (confirm) => store.setState({ confirm }) },
    (resolve) => ({
      title: options.title,
      text: options.text,
      ok: options.ok,
      danger: options.danger ?? false,
      resolve,
    }),
    false,
  );
}

/** Resolves "one", "all" or null (cancelled); a replaced question answers null. */
export function askSeriesScope(store: UiStore = uiStore): Promise<SeriesScope | null> {
  return ask<SeriesScope | null, SeriesRequest>(
    { get: () => store.getState().series, set: (series) => store.setState({ series }) },
    (resolve) => ({ resolve }),
    null,
  );
}
