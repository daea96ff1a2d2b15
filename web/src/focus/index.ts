export * from "./focusSession";
export { focusStore, focusTitle, focusTrayText } from "./focusStore";
export { BREAK_COLOR, FocusRing } from "./FocusRing";
export { LabelledFocusDial } from "./LabelledFocusDial";
export { clockDigits, RollingClock } from "./RollingClock";
export { useFocusTick } from "./useFocusTick";
