// The two export actions: the whole data as a JSON backup and the visible
// schedules as a calendar file, each saved where the person chooses.
import { uiText } from "../i18n/language";
import { formatDate } from "../model/dates";
import { saveFile, type DialogFilter } from "../platform/bridge";
import { dataStore, fullSnapshot, visibleEvents } from "../store/dataStore";
import { showSnackbar } from "../ui/snackbars";
import { backupEnvelope } from "./backup";
import { buildIcs } from "./icsWrite";

/** Saves the text; a chosen path is announced, a cancelled dialog or a failed write ends quietly. */
async function saveAnnounced(name: string, text: string, filters: readonly DialogFilter[]): Promise<void> {
  let path: string | null;
  try {
    path = await saveFile(name, text, filters);
  } catch (failure) {
    console.error(failure);
    return;
  }
  if (path !== null) showSnackbar(uiText.io.saved(path));
}

export function exportJsonBackup(now: Date = new Date()): Promise<void> {
  const text = JSON.stringify(backupEnvelope(fullSnapshot()), null, 2);
  return saveAnnounced(`trelvik-backup-${formatDate(now)}.json`, text, [{ name: "JSON", extensions: ["json"] }]);
}

export function exportIcsFile(now: Date = new Date()): Promise<void> {
  const state = dataStore.getState();
  const text = buildIcs(visibleEvents(state), state.schedules, undefined, now);
  return saveAnnounced(`trelvik-${formatDate(now)}.ics`, text, [{ name: "iCalendar", extensions: ["ics"] }]);
}
