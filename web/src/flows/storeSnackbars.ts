// The data store's notices as the main window's snackbars, with the buttons
// that act on the store's undo steps.
import { uiText } from "../i18n/language";
import { listenToStore, type StoreNotice } from "../store/notices";
import { showSnackbar } from "../ui/snackbars";
import { redoStepAction, undoStepAction } from "./undoStep";

function showNotice(notice: StoreNotice): void {
  switch (notice.kind) {
    case "saveFailed":
      return showSnackbar(uiText.common.saveFailed(notice.message));
    case "duplicated":
      return showSnackbar(uiText.toast.duplicated);
    case "deleted":
      return showSnackbar(uiText.toast.deleted, undoStepAction(notice.step));
    case "skipped":
      return showSnackbar(uiText.toast.skipped, undoStepAction(notice.step));
    case "nothingToUndo":
      return showSnackbar(uiText.history.nothing);
    case "undone":
      return showSnackbar(uiText.history.undone(notice.step.label), redoStepAction(notice.step));
    case "redone":
      return showSnackbar(uiText.history.redone(notice.step.label));
    case "restored":
      return showSnackbar(uiText.recovery.restored);
    case "restoreFailed":
      return showSnackbar(uiText.recovery.restoreFailed(notice.message));
  }
}

/** Shows the store's notices from now on; answers the function that stops it. */
export function showStoreSnackbars(): () => void {
  return listenToStore(showNotice);
}
