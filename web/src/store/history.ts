// Undo steps of the data store: recording them around the undoable actions
// and writing a snapshot back on undo and redo.
import { uiText } from "../i18n/language";
import type { Event, Link, Schedule } from "../model/records";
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

// Callbacks waiting for the step the running action records: a notice's
// undo button is bound to that step, not to whatever is newest later.
let waitingForStep: Array<(step: HistoryEntry | null) => void> = [];

/** Runs `fn` with the undo step of the action now running, once it is recorded (null: none). */
export function whenStepRecorded(fn: (step: HistoryEntry | null) => void): void {
  if (running > 0) waitingForStep.push(fn);
  else fn(null);
}

export function historyFor(get: () => Lists, set: (lists: Lists) => void) {
  function undoable<A extends unknown[], R>(
    name: UndoableAction,
    action: (...args: A) => Promise<R>,
  ): (...args: A) => Promise<R> {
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
