export * from "./focusSession";
export { focusDurations, focusStore, focusTrayText, setFocusNotice, type FocusNotice, type FocusState } from "./focusStore";
export { BREAK_COLOR, FocusRing, type FocusRingProps } from "./FocusRing";
export { LabelledFocusDial, type LabelledFocusDialProps } from "./LabelledFocusDial";
export { clockDigits, RollingClock, type RollingClockProps } from "./RollingClock";
export { useFocusTick } from "./useFocusTick";
