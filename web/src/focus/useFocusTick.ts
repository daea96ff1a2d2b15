import { useEffect } from "react";
import { pageClock } from "../ui/secondClock";
import { focusStore } from "./focusStore";

/**
 * The main window's advance of a running session, on the seconds the dials
 * and countdowns tick on, from the same clock: one wake-up a second for all
 * of them. It runs while the window is hidden too (the phase notices), and
 * not at all while no session runs.
 */
export function useFocusTick(): void {
  const running = focusStore((s) => s.focus !== null && s.focus.pausedLeft === null);
  useEffect(() => {
    if (!running) return;
    return pageClock.subscribe(() => focusStore.getState().tick(), { whileHidden: true });
  }, [running]);
}
