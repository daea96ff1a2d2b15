// How the day screen reaches the focus timer. The timer's store lives in its
// own module; the main window's root provides it here, and without it the
// now card simply offers no focus button.
import { createContext, useContext } from "react";
import type { Occurrence } from "../../model/records";

/** The fields of a focus session the now card reads. */
export interface FocusSessionView {
  readonly eventKey: string;
  readonly phase: "work" | "break";
  readonly phaseStart: number;
  readonly phaseEnd: number;
  readonly pausedLeft: number | null;
  readonly round: number;
}

export interface FocusLink {
  readonly session: FocusSessionView | null;
  start(occ: Occurrence): void;
  pause(): void;
  resume(): void;
  stop(): void;
}

export const FocusLinkContext = createContext<FocusLink | null>(null);

/** The focus timer, or null while none is provided. */
export function useFocusLink(): FocusLink | null {
  return useContext(FocusLinkContext);
}

export interface FocusStripState {
  /** 0 to 1. */
  readonly progress: number;
  /** Minutes and seconds left, each in two digits. */
  readonly clock: string;
  readonly paused: boolean;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** Progress and time left of the session's phase at the moment. */
export function focusStripState(session: FocusSessionView, now: number): FocusStripState {
  const length = Math.max(1, session.phaseEnd - session.phaseStart);
  const remaining = session.pausedLeft ?? Math.max(0, session.phaseEnd - now);
  const left = Math.min(length, Math.max(0, remaining));
  const seconds = Math.ceil(left / 1000);
  return {
    progress: Math.max(0, 1 - left / length),
    clock: `${pad2(Math.floor(seconds / 60))}:${pad2(seconds % 60)}`,
    paused: session.pausedLeft !== null,
  };
}
