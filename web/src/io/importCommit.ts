// The import wizard's commit: fresh drafts added and changed events updated
// as one undo step, then the week of the first of them.
import { uiText } from "../i18n/language";
import { parseDateTime } from "../model/dates";
import type { EventDraft } from "../model/records";
import { dataStore } from "../store/dataStore";
import { failedWrites } from "../store/persist";
import { showSnackbar } from "../ui/snackbars";
import { uiStore } from "../ui/uiStore";
import type { ImportClassification } from "./classify";
import { NEW_SCHEDULE } from "./importSource";

export interface CommitRequest {
  readonly classification: ImportClassification;
  /** A schedule id or NEW_SCHEDULE. */
  readonly target: string;
  readonly newScheduleName: string;
  readonly applyUpdates: boolean;
}

/** Answers whether the wizard moved on to the week view; false means back to the tabs. */
export async function commitImport({
  classification,
  target,
  newScheduleName,
  applyUpdates,
}: CommitRequest): Promise<boolean> {
  const store = dataStore.getState();
  const { fresh } = classification;
  const updates = applyUpdates ? classification.updates : [];
  const failuresBefore = failedWrites();
  let scheduleId = target;
  // A new schedule only when something will go into it.
  if (target === NEW_SCHEDULE && fresh.length > 0) {
    const name = newScheduleName.trim() === "" ? uiText.schedules.defaultName : newScheduleName.trim();
    scheduleId = (await store.addSchedule({ name })).id;
  }
  const drafts: EventDraft[] = fresh.map((d) => ({ ...d, scheduleId }));
  await store.batch(uiText.history.labels.importEvents, async () => {
    const state = dataStore.getState();
    await state.importEvents(drafts);
    if (updates.length > 0) await state.commitEvents(updates.map((u) => u.after));
  });
  // The store has shown why a write failed; a success note would contradict it.
  if (failedWrites() === failuresBefore) {
    showSnackbar(
      fresh.length > 0 || updates.length > 0
        ? uiText.io.doneWithUpdates(fresh.length, updates.length)
        : uiText.io.nothing,
    );
  }
  const first = fresh[0]?.start ?? updates[0]?.after.start;
  if (first === undefined) return false;
  const moment = parseDateTime(first);
  uiStore.getState().go("week", Number.isNaN(moment.getTime()) ? undefined : moment);
  return true;
}
