// The page model in one import: records, text forms, expansion, marks,
// series edits and statistics.

export * from "./records";
export {
  formatDateTime,
  parseDateTime,
  formatDate,
  parseDate,
  minutesOfDay,
  formatTime,
  formatTimeRange,
  roundToStep,
  shiftDate,
} from "./dates";
export { newId, nowIso } from "./ids";
export { recurrenceJson, sameRule, isRecurring, shiftRecurrence } from "./recurrence";
export { maxExpansionSteps, NEXT_OCCURRENCE_DAYS, makeOccurrence, expandEvent, expandEvents, nextOccurrence } from "./expansion";
export { occurrenceDateOf, withDone, withSummary, addException, shiftMarks } from "./marks";
export {
  type SeriesParts,
  SeriesSplitError,
  occurrenceDraft,
  changedApartFromMarks,
  splitOccurrence,
  applyToSeries,
  applyToSeriesParts,
  moveSeries,
  moveSeriesParts,
} from "./seriesEdits";
export * from "./statistics";
export { freeSlotStepMin, roundUpToStep, workingHours, findFreeSlots, type FreeSlot, type FreeSlotQuery } from "./freeSlots";
export { normalizeUrl, isWebUrl, withScheme, webTarget, displayHost, collectEventLinks, type EventLink } from "./links";
