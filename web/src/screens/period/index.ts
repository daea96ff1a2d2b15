// The pieces the calendar screens share: period functions, navigation and
// the occurrence menu, checkbox and tag chips.
export { PeriodControl } from "./PeriodControl";
export { OccurrenceContextMenu } from "./OccurrenceContextMenu";
export { DoneCheckbox } from "./DoneCheckbox";
export { TagChips } from "./TagChips";
export { useScheduleMap, scheduleColor, MISSING_SCHEDULE_COLOR } from "./useScheduleMap";
export { findBreaks, formatCountdown, type BreakGap } from "./dayTimeline";
export {
  capitalizeFirst,
  monthGrid,
  normalWeekStart,
  periodTitle,
  sameDay,
  stepPeriod,
  weekRange,
  type PeriodView,
  type WeekRange,
} from "./periodFunctions";
export { OccurrenceMenuArea } from "./OccurrenceContextMenu";
