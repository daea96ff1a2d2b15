// What acts on the whole data set: its start and reload, a restore, and the
// undo steps (a batch of actions as one, undo and redo).
import { applyPendingRestore } from "../io/backupRecovery";
import type { ActionGroup } from "./dataStoreTypes";
import { undoHistory } from "./history";
import { initStore } from "./initStore";
import { notify } from "./notices";
import { persist } from "./persist";
import { getRepository } from "./repository";

let initPromise: Promise<void> | null = null;

export const dataSetActions: ActionGroup<"init" | "reload" | "batch" | "restore" | "undo" | "redo"> = ({
  set,
  undoable,
  applySnapshot,
}) => ({
  init: (options) => (initPromise ??= initStore({ applyPendingRestore, ...options }, (state) => set(state))),

  reload: async () => {
    const data = await (await getRepository()).load();
    set({
      schedules: data.schedules,
      events: data.events,
      links: data.links,
      notes: data.notes,
      settings: data.settings,
    });
  },

  batch: undoable("batch", async (_label: string, fn: () => unknown) => {
    await fn();
  }),

  restore: async (data) => {
    set({
      schedules: data.schedules,
      events: data.events,
      links: data.links,
      notes: data.notes,
      settings: data.settings,
    });
    await persist((r) => r.replaceAll(data));
    undoHistory.clear();
  },

  undo: async () => {
    const entry = undoHistory.undo();
    if (!entry) {
      notify({ kind: "nothingToUndo" });
      return;
    }
    await applySnapshot(entry.before);
    notify({ kind: "undone", step: entry });
  },

  redo: async () => {
    const entry = undoHistory.redo();
    if (!entry) return;
    await applySnapshot(entry.after);
    notify({ kind: "redone", step: entry });
  },
});
