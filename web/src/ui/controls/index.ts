// Form controls beyond the basic kit, shared by the editor and the settings screens.
export { DateField, type DateFieldProps } from "./DateField";
export { DatePicker, type DatePickerProps } from "./DatePicker";
export { NumberStepper, type NumberStepperProps } from "./NumberStepper";
export { SegmentedControl, TabsList, type SegmentedControlProps, type SegmentOption, type TabsListItem, type TabsListProps } from "./SegmentedControl";
export { Select, type SelectOption, type SelectProps } from "./Select";
export { SlidingHighlight, type HighlightBox, type SlidingHighlightProps } from "./SlidingHighlight";
export { TagInput, type TagInputProps } from "./TagInput";
export { TimePicker, type TimePickerProps } from "./TimePicker";
export {
  calendarDays,
  clampStepper,
  cleanTag,
  dayOfText,
  displayTime,
  nearestSlotIndex,
  quarterHourTimes,
  readTypedTime,
  splitTyped,
  stepperValueOf,
  tagQuery,
  tagSuggestions,
  timeMinutes,
  timeText,
  withTag,
} from "./controlText";
