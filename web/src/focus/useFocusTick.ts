import { useEffect } from "react";
import { focusStore } from "./focusStore";

export const FOCUS_TICK_MS = 1000;

/** The main window's once-a-second advance of the session; a timer, not frames, so it runs while hidden. */
export function useFocusTick(): void {
  useEffect(() => {
    const timer = setInterval(() => focusStore.getState().tick(), FOCUS_TICK_MS);
    return () => clearInterval(timer);
  }, []);
}
