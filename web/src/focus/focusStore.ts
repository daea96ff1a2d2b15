// The page's focus store. Every window holds one, mirrored in browser storage:
// a change made here is saved and published at once, a change made in
// another window arrives through the storage event. Only the main window
// ticks the session on and gives the notices.
import { create } from "zustand";
import { uiText } from "../i18n/language";
import type { Occurrence } from "../model/records";
import { dataStore } from "../store/dataStore";
import { notify } from "../platform/notifications";
import {
  advanceFocusSession,
  createFocusSession,
  FOCUS_STORAGE_KEY,
  focusRemaining,
  FREE_EVENT_KEY,
  FREE_SESSION_MS,
  loadFocusSession,
  pauseFocusSession,
  resumeFocusSession,
  saveFocusSession,
  type FocusDurations,
  type FocusSession,
  type FocusTickEvent,
} from "./focusSession";

export interface FocusState {
  readonly focus: FocusSession | null;
  start(occ: Occurrence): void;
  startFree(): void;
  pause(): void;
  resume(): void;
  stop(): void;
  tick(): void;
}

/** Read afresh at every use, so a changed setting applies from the next phase on. */
export function focusDurations(): FocusDurations {
  const { focusWork, focusBreak } = dataStore.getState().settings;
  return { workMin: focusWork, breakMin: focusBreak };
}

export type FocusNotice = (title: string, body: string) => void;

let notice: FocusNotice = (title, body) => void notify(title, body);

/** Where the phase notices go; answers the previous one (tests put theirs in). */
export function setFocusNotice(next: FocusNotice): FocusNotice {
  const previous = notice;
  notice = next;
  return previous;
}

/**
 * The title a session shows: a free session's is the current language's name,
 * not the text kept with it in browser storage when it started.
 */
export function focusTitle(session: FocusSession): string {
  return session.eventKey === FREE_EVENT_KEY ? uiText.focus.free : session.eventTitle;
}

function giveNotice(event: FocusTickEvent, session: FocusSession): void {
  if (event === null) return;
  // The configured length, even when the session's end cut the phase short.
  const { workMin, breakMin } = focusDurations();
  const t = uiText.focus;
  if (event === "breakStarted") notice(t.breakTitle, t.breakBody(breakMin));
  else if (event === "workStarted") notice(t.workTitle, t.workBody(workMin, focusTitle(session)));
  else notice(t.doneTitle, t.doneBody(focusTitle(session)));
}

export const focusStore = create<FocusState>()((set, get) => {
  const change = (next: FocusSession | null) => {
    saveFocusSession(next);
    set({ focus: next });
  };
  const withSession = (fn: (s: FocusSession, now: number) => FocusSession) => {
    const s = get().focus;
    if (s) change(fn(s, Date.now()));
  };
  return {
    focus: loadFocusSession(),
    start: (occ) =>
      change(createFocusSession(occ.key, occ.event.title, occ.end.getTime(), Date.now(), focusDurations())),
    startFree: () => {
      const now = Date.now();
      change(createFocusSession(FREE_EVENT_KEY, uiText.focus.free, now + FREE_SESSION_MS, now, focusDurations()));
    },
    pause: () => withSession(pauseFocusSession),
    resume: () => withSession(resumeFocusSession),
    stop: () => change(null),
    tick: () => {
      const session = get().focus;
      if (!session) return;
      const { state, event } = advanceFocusSession(session, Date.now(), focusDurations());
      if (state !== session) change(state);
      giveNotice(event, session);
    },
  };
});

/** The other windows' changes: the storage event fires only in the windows that did not write. */
export function followStoredFocus(e: Pick<StorageEvent, "key">): void {
  if (e.key !== FOCUS_STORAGE_KEY && e.key !== null) return;
  focusStore.setState({ focus: loadFocusSession() });
}

if (typeof window !== "undefined" && typeof window.addEventListener === "function") {
  window.addEventListener("storage", followStoredFocus);
}

/** The tray line of the running session, or null without one. */
export function focusTrayText(now: Date, session: FocusSession | null = focusStore.getState().focus): string | null {
  if (!session) return null;
  const minutes = Math.ceil(focusRemaining(session, now.getTime()) / 60_000);
  return session.phase === "work"
    ? uiText.focus.trayWork(focusTitle(session), minutes)
    : uiText.focus.trayBreak(minutes);
}

// End-to-end tests of the real program drive the session from WebDriver; the
// handle exists only in a page under automation.
declare global {
  interface Window {
    __TRELVIK_FOCUS__?: typeof focusStore;
  }
}
if (typeof window !== "undefined" && typeof navigator !== "undefined" && navigator.webdriver === true) {
  window.__TRELVIK_FOCUS__ = focusStore;
}
