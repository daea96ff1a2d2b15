// The event flows every screen goes through, and the pure functions they share.
export { findConflicts } from "./conflicts";
export { copyWeekDrafts, draftFields, type CopyWeekResult } from "./copyWeek";
export { dedupeKey, sourceKeyOf } from "./dedupe";
export {
  confirmDeleteEvent,
  copyWeekToNext,
  moveWithPrompt,
  newEventFromTemplate,
  openNewEvent,
  openOccurrenceEditor,
  saveFromEditor,
  skipOccurrence,
  type EditorMarks,
} from "./eventFlows";
export { blankEventDraft, defaultNewEventStart, defaultScheduleId, templateFields, type TemplateFields } from "./newEvent";
export { deleteSelected, forEachSelected, markSelectedDone, moveSelectedToSchedule, refreshOccurrence, shiftSelected } from "./selection";
export { SelectionBar } from "./SelectionBar";
export { recordStep, undoStepAction } from "./undoStep";
