// The focus timer's session: work and break phases over one occurrence (or
// twelve hours without one). Pure functions over immutable values; moments
// are milliseconds since the epoch. The session lives in browser storage so
// every window of the program sees the same one.

export const FOCUS_STORAGE_KEY = "trelvik.focus";
export const FREE_EVENT_KEY = "free";
export const FREE_SESSION_MS = 43_200_000;
const MINUTE = 60_000;
const SECOND = 1000;

/**
 * The whole second at which a phase shows `leftMs` rounded up as its time
 * left from `now` on. A phase ends on a whole second, so its digits change
 * on the seconds the page's clock ticks on.
 */
function endOnSecond(now: number, leftMs: number): number {
  return Math.floor((now + Math.ceil(leftMs / SECOND) * SECOND) / SECOND) * SECOND;
}

export type FocusPhase = "work" | "break";

export interface FocusSession {
  readonly eventKey: string;
  readonly eventTitle: string;
  readonly eventEnd: number;
  readonly phase: FocusPhase;
  readonly phaseStart: number;
  readonly phaseEnd: number;
  /** Milliseconds left in the phase while paused; null while running. */
  readonly pausedLeft: number | null;
  readonly round: number;
}

export interface FocusDurations {
  readonly workMin: number;
  readonly breakMin: number;
}

export type FocusTickEvent = "breakStarted" | "workStarted" | "finished" | null;

export interface FocusAdvance {
  readonly state: FocusSession | null;
  readonly event: FocusTickEvent;
}

export function createFocusSession(
  eventKey: string,
  eventTitle: string,
  eventEnd: number,
  now: number,
  durations: FocusDurations,
): FocusSession {
  const phaseEnd = Math.min(eventEnd, endOnSecond(now, durations.workMin * MINUTE));
  return {
    eventKey,
    eventTitle,
    eventEnd,
    phase: "work",
    phaseStart: now,
    phaseEnd,
    pausedLeft: null,
    round: 1,
  };
}

export function pauseFocusSession(session: FocusSession, now: number): FocusSession {
  if (session.pausedLeft !== null) return session;
  return { ...session, pausedLeft: Math.max(0, session.phaseEnd - now) };
}

/**
 * The phase keeps its length, so the ring's progress does not jump, and the
 * time left it showed while paused: it ends on the whole second that shows it.
 */
export function resumeFocusSession(session: FocusSession, now: number): FocusSession {
  if (session.pausedLeft === null) return session;
  const end = Math.min(session.eventEnd, endOnSecond(now, session.pausedLeft));
  return { ...session, phaseStart: end - (session.phaseEnd - session.phaseStart), phaseEnd: end, pausedLeft: null };
}

/** At most one phase per call; the session's end wins over a phase change; a paused session never ends. */
export function advanceFocusSession(session: FocusSession, now: number, durations: FocusDurations): FocusAdvance {
  if (session.pausedLeft !== null) return { state: session, event: null };
  if (now >= session.eventEnd) return { state: null, event: "finished" };
  if (now < session.phaseEnd) return { state: session, event: null };
  const toBreak = session.phase === "work";
  const length = (toBreak ? durations.breakMin : durations.workMin) * MINUTE;
  return {
    state: {
      ...session,
      phase: toBreak ? "break" : "work",
      phaseStart: session.phaseEnd,
      phaseEnd: Math.min(session.eventEnd, session.phaseEnd + length),
      round: toBreak ? session.round : session.round + 1,
    },
    event: toBreak ? "breakStarted" : "workStarted",
  };
}

/** The moments a phase's time left is computed from. */
export type PhaseTimes = Pick<FocusSession, "phaseStart" | "phaseEnd" | "pausedLeft">;

export function focusRemaining(session: PhaseTimes, now: number): number {
  return session.pausedLeft ?? Math.max(0, session.phaseEnd - now);
}

export interface PhaseProgress {
  /** Milliseconds left, never more than the phase's length. */
  readonly left: number;
  /** 0 at the phase's start to 1 at its end. */
  readonly progress: number;
}

export function phaseProgress(session: PhaseTimes, now: number = Date.now()): PhaseProgress {
  const length = Math.max(1, session.phaseEnd - session.phaseStart);
  const left = Math.min(length, focusRemaining(session, now));
  return { left, progress: Math.min(1, Math.max(0, 1 - left / length)) };
}

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/**
 * A stored value as a session, or null. Every moment and count must be a
 * finite number: a text phase start would make the timer tick forever.
 */
export function parseFocusSession(text: string | null): FocusSession | null {
  if (text === null) return null;
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof v !== "object" || v === null || Array.isArray(v)) return null;
  const s = v as Record<string, unknown>;
  if (typeof s.eventKey !== "string" || typeof s.eventTitle !== "string") return null;
  if (s.phase !== "work" && s.phase !== "break") return null;
  if (!finite(s.eventEnd) || !finite(s.phaseStart) || !finite(s.phaseEnd) || !finite(s.round)) return null;
  if (s.pausedLeft !== null && !finite(s.pausedLeft)) return null;
  return {
    eventKey: s.eventKey,
    eventTitle: s.eventTitle,
    eventEnd: s.eventEnd,
    phase: s.phase,
    phaseStart: s.phaseStart,
    phaseEnd: s.phaseEnd,
    pausedLeft: s.pausedLeft as number | null,
    round: s.round,
  };
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function loadFocusSession(): FocusSession | null {
  try {
    return parseFocusSession(storage()?.getItem(FOCUS_STORAGE_KEY) ?? null);
  } catch {
    return null;
  }
}

/** Storage errors are ignored: the session then lives in this page only. */
export function saveFocusSession(session: FocusSession | null): void {
  try {
    const s = storage();
    if (!s) return;
    if (session === null) s.removeItem(FOCUS_STORAGE_KEY);
    else s.setItem(FOCUS_STORAGE_KEY, JSON.stringify(session));
  } catch {
    // Full or refused storage.
  }
}
