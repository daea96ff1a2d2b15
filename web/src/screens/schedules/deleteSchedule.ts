// Deleting a schedule: the question, then the store's delete (its events go,
// its links lose their schedule; undo brings them back).
import { uiText } from "../../i18n/language";
import type { Schedule } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import { askConfirm } from "../../ui/questions";

export async function confirmDeleteSchedule(schedule: Schedule): Promise<boolean> {
  const count = dataStore.getState().events.filter((e) => e.scheduleId === schedule.id).length;
  const ok = await askConfirm({
    title: uiText.confirm.deleteSchedule,
    text: uiText.confirm.deleteScheduleText(schedule.name, count),
    ok: uiText.confirm.ok,
    danger: true,
  });
  if (!ok) return false;
  await dataStore.getState().deleteSchedule(schedule.id);
  return true;
}
