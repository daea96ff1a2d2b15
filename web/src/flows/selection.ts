// Batch actions on the occurrences selected in the Week and Agenda views.
// Each is one undo step, and the selection is cleared once it ran.
import { uiText } from "../i18n/language";
import { nowIso } from "../model/ids";
import type { Occurrence } from "../model/records";
import { isRecurring } from "../model/recurrence";
import { dataStore } from "../store/dataStore";
import type { HistoryEntry } from "../store/undoHistory";
import { askConfirm } from "../ui/questions";
import { showSnackbar } from "../ui/snackbars";
import { uiStore } from "../ui/uiStore";
import { recordStep, undoStepAction } from "./undoStep";

/** The entry with its event as stored now, or null when that event is gone. */
export function refreshOccurrence(occurrence: Occurrence): Occurrence | null {
  const event = dataStore.getState().events.find((e) => e.id === occurrence.event.id);
  return event ? { ...occurrence, event } : null;
}

/**
 * Runs the action on every selected occurrence, one after another, as one
 * undo step. Each entry is refreshed just before its action, so several days
 * of one series all take effect. Answers the recorded step.
 */
export async function forEachSelected(
  action: (occurrence: Occurrence) => Promise<unknown>,
): Promise<HistoryEntry | null> {
  const selection = uiStore.getState().selection;
  if (selection.length === 0) return null;
  const step = await recordStep(() =>
    dataStore.getState().batch(uiText.sel.label, async () => {
      for (const entry of selection) {
        const current = refreshOccurrence(entry);
        if (current) await action(current);
      }
    }),
  );
  uiStore.getState().clearSelection();
  return step;
}

export async function markSelectedDone(): Promise<void> {
  await forEachSelected((o) => dataStore.getState().toggleDone(o.event.id, o.date, true));
}

function plusDays(moment: Date, days: number): Date {
  return new Date(
    moment.getFullYear(),
    moment.getMonth(),
    moment.getDate() + days,
    moment.getHours(),
    moment.getMinutes(),
  );
}

/** Moves each selected occurrence by whole days; a day of a series becomes an event of its own. */
export async function shiftSelected(days: number): Promise<void> {
  await forEachSelected((o) =>
    dataStore.getState().moveOccurrence(o, plusDays(o.start, days), plusDays(o.end, days), "one"),
  );
}

/** Whole events move: one selected day of a series moves the whole series. */
export async function moveSelectedToSchedule(scheduleId: string): Promise<void> {
  const selection = uiStore.getState().selection;
  if (selection.length === 0) return;
  const ids = new Set(selection.map((o) => o.event.id));
  const now = nowIso();
  const moved = dataStore
    .getState()
    .events.filter((e) => ids.has(e.id))
    .map((e) => ({ ...e, scheduleId, updatedAt: now }));
  await dataStore.getState().batch(uiText.sel.label, () => dataStore.getState().commitEvents(moved));
  uiStore.getState().clearSelection();
}

/** Asks, then deletes one-off events and skips the selected days of series. */
export async function deleteSelected(): Promise<void> {
  const count = uiStore.getState().selection.length;
  if (count === 0) return;
  const ok = await askConfirm({
    title: uiText.sel.deleteTitle(count),
    text: uiText.sel.deleteText,
    ok: uiText.confirm.ok,
    danger: true,
  });
  if (!ok) return;
  const store = () => dataStore.getState();
  const step = await forEachSelected((o) =>
    isRecurring(o.event) ? store().skipDay(o.event.id, o.date, true) : store().deleteEvent(o.event.id, true),
  );
  showSnackbar(uiText.toast.deleted, undoStepAction(step));
}
