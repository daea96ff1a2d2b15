// Deleting a schedule: the question, today's backup (the question promises
// it stays in the data folder), then the store's delete (its events go, its
// links lose their schedule; undo brings them back).
import { ensureTodaysBackup } from "../../io/backupCommands";
import { uiText } from "../../i18n/language";
import type { Schedule } from "../../model/records";
import { errorMessage } from "../../store/repository";
import { dataStore, fullSnapshot } from "../../store/dataStore";
import { askConfirm } from "../../ui/questions";
import { showSnackbar } from "../../ui/snackbars";

export async function confirmDeleteSchedule(schedule: Schedule): Promise<boolean> {
  const count = dataStore.getState().events.filter((e) => e.scheduleId === schedule.id).length;
  const ok = await askConfirm({
    title: uiText.confirm.deleteSchedule,
    text: uiText.confirm.deleteScheduleText(schedule.name, count),
    ok: uiText.confirm.ok,
    danger: true,
  });
  if (!ok) return false;
  try {
    await ensureTodaysBackup(new Date(), fullSnapshot);
  } catch (error) {
    // Without that backup the question's promise would not hold: nothing is deleted.
    showSnackbar(uiText.common.saveFailed(errorMessage(error)));
    return false;
  }
  await dataStore.getState().deleteSchedule(schedule.id);
  return true;
}
