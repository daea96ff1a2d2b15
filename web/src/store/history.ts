// Undo steps of the data store: recording them around the undoable actions
// and writing a snapshot back on undo and redo.
import { uiText } from "../i18n/language";
import type { Event, Link, Schedule } from "../model/records";
import type { SnackbarAction } from "../ui/uiStore";
import { diffById } from "./listEdits";
import { persist } from "./persist";
import { UndoHistory, sameSnapshot, type HistoryEntry, type HistorySnapshot } from "./undoHistory";

export const UNDO_LIMIT = 50;

/** The store's one history, for the life of the page. */
export const undoHistory = new UndoHistory(UNDO_LIMIT);

export type UndoableAction = keyof typeof uiText.history.labels;

interface Lists {
  readonly schedules: readonly Schedule[];
  readonly events: readonly Event[];
  readonly links: readonly Link[];
}

// How many undoable actions are running, page-wide: an action started while
// another runs (called by it, inside a batch, or while it awaits its write)
// becomes part of that one's step.
let running = 0;

function snapshotOf(state: Lists): HistorySnapshot {
  return { schedules: state.schedules, events: state.events, links: state.links };
}

// Callbacks waiting for the step the running action records: a snackbar's
// undo button is bound to that step, not to whatever is newest later.
let waitingForStep: Array<(step: HistoryEntry | null) => void> = [];

/** A snackbar button that acts only while `current` holds, and goes once a change of the steps ends that. */
function historyAction(label: string, current: () => boolean, act: () => Promise<void>): SnackbarAction {
  return {
    label,
    run: () => {
      if (current()) void act();
    },
    watch: (lapsed) => {
      if (!current()) {
        lapsed();
        return () => undefined;
      }
      return undoHistory.subscribe(() => {
        if (!current()) lapsed();
      });
    },
  };
}

/**
 * A snackbar's undo button for one step: it undoes the step only while it is
 * still the newest; once other steps come after it, it goes rather than take
 * back another change. The one place that decides it.
 */
export function undoStepAction(step: HistoryEntry | null, undo: () => Promise<void>, label: string = uiText.toast.undo): SnackbarAction {
  return historyAction(label, () => step !== null && undoHistory.past.at(-1) === step, undo);
}

/** The redo button after an undo: it redoes the step only while it is the next one to redo. */
export function redoStepAction(step: HistoryEntry, redo: () => Promise<void>): SnackbarAction {
  return historyAction(uiText.history.redo, () => undoHistory.future.at(-1) === step, redo);
}

/** Runs `fn` with the undo step of the action now running, once it is recorded (null: none). */
export function whenStepRecorded(fn: (step: HistoryEntry | null) => void): void {
  if (running > 0) waitingForStep.push(fn);
  else fn(null);
}

export function historyFor(get: () => Lists, set: (lists: Lists) => void) {
  function undoable<A extends unknown[], R>(name: UndoableAction, action: (...args: A) => Promise<R>): (...args: A) => Promise<R> {
    return async (...args: A): Promise<R> => {
      if (running > 0) return action(...args);
      running++;
      const before = snapshotOf(get());
      try {
        return await action(...args);
      } finally {
        running--;
        const after = snapshotOf(get());
        const label = name === "batch" && typeof args[0] === "string" ? args[0] : uiText.history.labels[name];
        // Recorded also when the write failed: undo then writes the earlier state back.
        let step: HistoryEntry | null = null;
        if (!sameSnapshot(before, after)) {
          step = { label, before, after };
          undoHistory.push(step);
        }
        const waiting = waitingForStep;
        waitingForStep = [];
        for (const fn of waiting) fn(step);
      }
    };
  }

  /** Puts the three lists back as they were in the snapshot and writes the difference. */
  function applySnapshot(target: HistorySnapshot): Promise<void> {
    const now = get();
    const schedules = diffById(now.schedules, target.schedules);
    const events = diffById(now.events, target.events);
    const links = diffById(now.links, target.links);
    set(snapshotOf(target));
    // Schedules first, so an undone schedule deletion has its schedule back before its events.
    return persist(async (r) => {
      if (schedules.upserts.length > 0) await r.saveSchedules(schedules.upserts);
      if (events.upserts.length > 0) await r.saveEvents(events.upserts);
      if (events.removals.length > 0) await r.deleteEvents(events.removals);
      for (const id of schedules.removals) await r.deleteSchedule(id);
      if (links.upserts.length > 0) await r.saveLinks(links.upserts);
      for (const id of links.removals) await r.deleteLink(id);
    });
  }

  return { undoable, applySnapshot };
}
