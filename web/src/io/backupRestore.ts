// Restore of a backup file chosen by the person: nothing is replaced before
// the whole file has been read, checked and rebuilt, the question has been
// confirmed and a safety copy of the current data is on disk.
import { uiText } from "../i18n/language";
import type { DataSet } from "../model/records";
import { pickFile } from "../platform/bridge";
import { errorMessage } from "../store/repository";
import { dataStore, fullSnapshot } from "../store/dataStore";
import { askConfirm } from "../ui/questions";
import { showSnackbar } from "../ui/snackbars";
import { readBackup } from "./backup";
import { writeSafetyCopy } from "./backupCommands";

export interface RestoreSteps {
  /** The chosen file's text; null when nothing was chosen or it cannot be read. */
  pickText(): Promise<string | null>;
  confirm(data: DataSet): Promise<boolean>;
  safetyCopy(current: DataSet): Promise<unknown>;
  current(): DataSet;
  restore(data: DataSet): Promise<void>;
  notify(text: string): void;
}

async function pickText(): Promise<string | null> {
  const file = await pickFile([{ name: "JSON", extensions: ["json"] }]);
  if (file === null) return null;
  try {
    return await file.text();
  } catch {
    return null;
  }
}

export const restoreSteps: RestoreSteps = {
  pickText,
  confirm: (data) =>
    askConfirm({
      title: uiText.confirm.restore,
      text: uiText.confirm.restoreText(data.schedules.length, data.events.length),
      ok: uiText.confirm.replace,
      danger: true,
    }),
  safetyCopy: (current) => writeSafetyCopy(current),
  current: fullSnapshot,
  restore: (data) => dataStore.getState().restore(data),
  notify: (text) => showSnackbar(text),
};

/** The restore card's action; every failure ends as a snackbar, never as a rejection. */
export async function restoreFromFile(steps: RestoreSteps = restoreSteps): Promise<void> {
  const text = await steps.pickText();
  if (text === null || text === "") return;
  try {
    const data = readBackup(text);
    if (!(await steps.confirm(data))) return;
    // Without the safety copy nothing is replaced.
    await steps.safetyCopy(steps.current());
    await steps.restore(data);
  } catch (error) {
    steps.notify(errorMessage(error));
    return;
  }
  steps.notify(uiText.io.restored);
}

// End-to-end tests of the real program start a restore from a file through
// this handle; it exists only in a page under automation.
declare global {
  interface Window {
    __TRELVIK_RESTORE__?: () => Promise<void>;
  }
}
if (typeof window !== "undefined" && typeof navigator !== "undefined" && navigator.webdriver === true) {
  window.__TRELVIK_RESTORE__ = () => restoreFromFile();
}
