// Undo buttons bound to one step. A snackbar's undo button stays on screen
// for a few seconds; when other steps were made meanwhile, a blind undo would
// take back the newest of them instead of the one the snackbar names.
import { uiText } from "../i18n/language";
import { dataStore } from "../store/dataStore";
import { undoHistory } from "../store/history";
import type { HistoryEntry } from "../store/undoHistory";
import type { SnackbarAction } from "../ui/uiStore";

function newestStep(): HistoryEntry | undefined {
  return undoHistory.past[undoHistory.past.length - 1];
}

/** Runs the change and answers the undo step it recorded, or null when it recorded none. */
export async function recordStep(change: () => Promise<unknown>): Promise<HistoryEntry | null> {
  const before = newestStep();
  await change();
  const after = newestStep();
  return after !== undefined && after !== before ? after : null;
}

/** A snackbar button that acts only while `current` holds, and goes once a change of the steps ends that. */
function historyAction(label: string, current: () => boolean, act: () => Promise<void>): SnackbarAction {
  return {
    label,
    run: () => {
      if (current()) void act();
    },
    watch: (lapsed) => {
      if (!current()) {
        lapsed();
        return () => undefined;
      }
      return undoHistory.subscribe(() => {
        if (!current()) lapsed();
      });
    },
  };
}

/**
 * A snackbar's undo button for one step: it undoes the step only while it is
 * still the newest; once other steps come after it, it goes rather than take
 * back another change. The one place that decides it.
 */
export function undoStepAction(step: HistoryEntry | null, label: string = uiText.toast.undo): SnackbarAction {
  return historyAction(
    label,
    () => step !== null && newestStep() === step,
    () => dataStore.getState().undo(),
  );
}

/** The redo button after an undo: it redoes the step only while it is the next one to redo. */
export function redoStepAction(step: HistoryEntry): SnackbarAction {
  return historyAction(
    uiText.history.redo,
    () => undoHistory.future.at(-1) === step,
    () => dataStore.getState().redo(),
  );
}
