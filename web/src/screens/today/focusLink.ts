// What the now card's focus strip shows of a session at a moment.
import { clockDigits, phaseProgress, type FocusSession } from "../../focus";

export type FocusSessionView = Pick<
  FocusSession,
  "eventKey" | "phase" | "phaseStart" | "phaseEnd" | "pausedLeft" | "round"
>;

export interface FocusStripState {
  /** 0 to 1. */
  readonly progress: number;
  /** Minutes and seconds left, each in two digits. */
  readonly clock: string;
  readonly paused: boolean;
}

export function focusStripState(session: FocusSessionView, now: number): FocusStripState {
  const { left, progress } = phaseProgress(session, now);
  const { minutes, seconds } = clockDigits(left);
  return { progress, clock: `${minutes}:${seconds}`, paused: session.pausedLeft !== null };
}
