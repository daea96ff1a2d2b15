// Undo buttons bound to one step. A snackbar's undo button stays on screen
// for a few seconds; when other steps were made meanwhile, a blind undo would
// take back the newest of them instead of the one the snackbar names.
import { uiText } from "../i18n/language";
import { dataStore } from "../store/dataStore";
import { undoHistory, undoStepAction as storeUndoStepAction } from "../store/history";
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

/** Undoes the step only while it is still the newest one (the store's rule); otherwise it does nothing. */
export function undoStepAction(step: HistoryEntry | null, label: string = uiText.toast.undo): SnackbarAction {
  return storeUndoStepAction(step, () => dataStore.getState().undo(), label);
}
