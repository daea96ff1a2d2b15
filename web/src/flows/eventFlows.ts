// The one layer between the screens and the data store for creating, saving,
// dragging, deleting and copying events: it asks "only this occurrence or the
// whole series", picks the series edit and shows the snackbars with undo.
import { uiText } from "../i18n/language";
import { dayNumberOf } from "../model/dates";
import { nowIso } from "../model/ids";
import { shiftMarks, withDone, withSummary } from "../model/marks";
import type { Event, EventDraft, Occurrence, Template } from "../model/records";
import { isRecurring } from "../model/recurrence";
import { applyToSeriesParts, changedApartFromMarks, occurrenceDraft, splitOccurrence } from "../model/seriesEdits";
import { dataStore, stampRecord, visibleEvents } from "../store/dataStore";
import { askConfirm, askSeriesScope } from "../ui/questions";
import { showSnackbar } from "../ui/snackbars";
import { uiStore, type EditorTarget } from "../ui/uiStore";
import { findConflicts } from "./conflicts";
import { copyWeekDrafts, draftFields } from "./copyWeek";
import { blankEventDraft, defaultNewEventStart, defaultScheduleId, templateFields } from "./newEvent";
import { recordStep, undoStepAction } from "./undoStep";

const DEFAULT_DURATION_MIN = 60;

export interface EditorMarks {
  readonly done: boolean;
  readonly summary: string;
}

function plusMinutes(moment: Date, minutes: number): Date {
  return new Date(
    moment.getFullYear(),
    moment.getMonth(),
    moment.getDate(),
    moment.getHours(),
    moment.getMinutes() + minutes,
  );
}

function validDuration(minutes: unknown): number {
  return typeof minutes === "number" && Number.isFinite(minutes) && minutes > 0
    ? Math.round(minutes)
    : DEFAULT_DURATION_MIN;
}

function storedEvent(id: string | null | undefined): Event | undefined {
  return id ? dataStore.getState().events.find((e) => e.id === id) : undefined;
}

/** Opens the editor on a new event; without a start, at the default start of the current view. */
export function openNewEvent(
  start?: Date,
  durationMin: number = DEFAULT_DURATION_MIN,
  extras: Partial<EventDraft> = {},
): void {
  const ui = uiStore.getState();
  const scheduleId = extras.scheduleId ?? defaultScheduleId(dataStore.getState().schedules);
  const from = start ?? defaultNewEventStart(new Date(), ui.view, ui.cursor);
  const draft = blankEventDraft(scheduleId, from, plusMinutes(from, validDuration(durationMin)), {
    ...extras,
    scheduleId,
  });
  ui.openEditor({ id: null, draft });
}

export function newEventFromTemplate(template: Template, start?: Date): void {
  const fallback = defaultScheduleId(dataStore.getState().schedules);
  openNewEvent(start, validDuration(template.durationMin), templateFields(template, fallback));
}

/** Opens the editor on an event, or on one occurrence of a series when a date is given. */
export function openOccurrenceEditor(event: Event, occurrenceDate?: string): void {
  const draft = isRecurring(event) && occurrenceDate ? occurrenceDraft(event, occurrenceDate) : draftFields(event);
  const target: EditorTarget = occurrenceDate ? { id: event.id, draft, occurrenceDate } : { id: event.id, draft };
  uiStore.getState().openEditor(target);
}

function withMarks(event: Event, date: string, marks: EditorMarks): Event {
  return withSummary(withDone(event, date, marks.done), date, marks.summary);
}

function stamped(event: Event): Event {
  return { ...event, updatedAt: nowIso() };
}

function daysBetween(fromDate: string, toDate: string): number {
  const n = dayNumberOf(toDate) - dayNumberOf(fromDate);
  return Number.isFinite(n) ? n : 0;
}

/**
 * Writes what the editor made of its target. Answers false only when the
 * user cancelled the series question; then nothing was written.
 */
export async function saveFromEditor(target: EditorTarget, fields: EventDraft, marks: EditorMarks): Promise<boolean> {
  const store = dataStore.getState();
  const date = fields.start.slice(0, 10);
  const stored = storedEvent(target.id);

  if (!stored) {
    const summary = /\S/.test(marks.summary) ? Object.fromEntries([[date, marks.summary]]) : {};
    await store.saveEvent({ ...fields, done: marks.done ? [date] : [], summaries: summary });
    return true;
  }

  const occurrence = target.occurrenceDate;
  if (isRecurring(stored) && occurrence) {
    const changed = changedApartFromMarks(fields, target.draft);
    const scope = changed ? await askSeriesScope() : "all";
    if (scope === null) return false;
    if (scope === "one") {
      const { series, single } = splitOccurrence(stored, occurrence, fields);
      await store.commitEvents([stamped(series), withMarks(stampRecord(single), date, marks)]);
      return true;
    }
    // A weekly series every two or more weeks may need a second series to follow the edit.
    const parts = changed ? applyToSeriesParts(stored, occurrence, fields) : { series: stored, extra: null };
    const base = stamped(withMarks(parts.series, changed ? date : occurrence, marks));
    await store.commitEvents(parts.extra ? [base, stampRecord(parts.extra)] : [base]);
    return true;
  }

  const overlaid: Event = { ...stored, ...fields, id: stored.id, createdAt: stored.createdAt };
  const moved = shiftMarks(overlaid, daysBetween(stored.start.slice(0, 10), date));
  await store.commitEvents([stamped(withMarks(moved, date, marks))]);
  return true;
}

/** Asks, then deletes the event (a series as a whole); true when it was deleted. */
export async function confirmDeleteEvent(event: Event): Promise<boolean> {
  const text = isRecurring(event)
    ? uiText.confirm.deleteSeriesText(event.title)
    : uiText.confirm.deleteEventText(event.title);
  const ok = await askConfirm({ title: uiText.confirm.deleteEvent, text, ok: uiText.confirm.ok, danger: true });
  if (!ok) return false;
  const step = await recordStep(() => dataStore.getState().deleteEvent(event.id, true));
  showSnackbar(uiText.toast.deleted, undoStepAction(step));
  return true;
}

/** Skips one day of a series, with an undo bound to that step. */
export async function skipOccurrence(eventId: string, date: string): Promise<void> {
  const step = await recordStep(() => dataStore.getState().skipDay(eventId, date, true));
  if (step !== null) showSnackbar(uiText.toast.skipped, undoStepAction(step));
}

/** A drag's drop: moves the occurrence (asking for a series) and warns of overlaps. */
export async function moveWithPrompt(occurrence: Occurrence, newStart: Date, newEnd: Date): Promise<void> {
  if (newStart.getTime() === occurrence.start.getTime() && newEnd.getTime() === occurrence.end.getTime()) return;
  const mode = isRecurring(occurrence.event) ? await askSeriesScope() : "all";
  if (mode === null) return;
  const before = new Set(dataStore.getState().events.map((e) => e.id));
  const step = await recordStep(() => dataStore.getState().moveOccurrence(occurrence, newStart, newEnd, mode));
  if (occurrence.event.allDay) return;
  // The moved event itself never conflicts, nor what the move split off it.
  const state = dataStore.getState();
  const own = new Set([occurrence.event.id, ...state.events.filter((e) => !before.has(e.id)).map((e) => e.id)]);
  const others = visibleEvents(state).filter((e) => !own.has(e.id));
  const conflicts = findConflicts(others, newStart, newEnd);
  if (conflicts.length === 0) return;
  showSnackbar(
    uiText.event.conflictToast(conflicts[0].event.title, conflicts.length - 1),
    undoStepAction(step, uiText.history.undoShort),
  );
}

function withSkipped(text: string, skipped: number): string {
  return skipped > 0 ? `${text} · ${uiText.copyWeek.skipped(skipped)}` : text;
}

/** Copies the one-off events of the visible schedules in the week to the next week. */
export async function copyWeekToNext(weekStart: Date): Promise<void> {
  const state = dataStore.getState();
  const ids = new Set(state.schedules.filter((s) => s.visible).map((s) => s.id));
  const { drafts, skippedRecurring } = copyWeekDrafts(state.events, weekStart, ids);
  if (drafts.length === 0) {
    showSnackbar(withSkipped(uiText.copyWeek.nothing, skippedRecurring));
    return;
  }
  const step = await recordStep(() =>
    dataStore.getState().batch(uiText.copyWeek.label, () => dataStore.getState().importEvents(drafts)),
  );
  uiStore
    .getState()
    .setCursor(
      new Date(
        weekStart.getFullYear(),
        weekStart.getMonth(),
        weekStart.getDate() + 7,
        weekStart.getHours(),
        weekStart.getMinutes(),
      ),
    );
  showSnackbar(withSkipped(uiText.copyWeek.done(drafts.length), skippedRecurring), undoStepAction(step));
}
