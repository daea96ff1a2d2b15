// The data store's start: open the repository, apply a pending restore, load
// everything and, on the very first run of the main window, write the sample.
import type { DataSet } from "../model/records";
import { notify } from "./notices";
import { errorMessage, getRepository } from "./repository";
import type { Repository } from "./repositoryTypes";
import { buildSeedData } from "./seed";

export const SEEDED_STORAGE_KEY = "trelvik.seeded";
export const RESTORED_SNACKBAR_DELAY_MS = 600;
export const STORE_READY_MARK = "data-store-ready";

/** Writes a pending restore into the opened repository; true when it did. */
export type PendingRestore = (repository: Repository) => Promise<boolean>;

export interface InitOptions {
  /** True in the main window only: the widget never seeds. */
  readonly seed: boolean;
  /** The recovery flow's step that applies a restore chosen before a restart. */
  readonly applyPendingRestore?: PendingRestore;
}

export interface InitialState extends DataSet {
  readonly ready: boolean;
  readonly error: string | null;
}

function storage(): Storage | null {
  return globalThis.localStorage ?? null;
}

function seededBefore(): boolean {
  try {
    const s = storage();
    // Without a readable flag the first run cannot be told apart, so nothing is seeded.
    return s === null || s.getItem(SEEDED_STORAGE_KEY) !== null;
  } catch {
    return true;
  }
}

function markSeeded(): void {
  try {
    storage()?.setItem(SEEDED_STORAGE_KEY, "1");
  } catch {
    // The next start seeds only if the records are still empty.
  }
}

export async function initStore(options: InitOptions, set: (state: Partial<InitialState>) => void): Promise<void> {
  try {
    const repository = await getRepository();
    let restored = false;
    let restoreError: unknown = null;
    if (options.applyPendingRestore) {
      try {
        restored = await options.applyPendingRestore(repository);
      } catch (error) {
        console.error(error);
        restoreError = error;
      }
    }
    let data = await repository.load();
    // The person chose this restore before the restart, so its outcome is
    // told either way, once the screens have had time to appear.
    if (restored) setTimeout(() => notify({ kind: "restored" }), RESTORED_SNACKBAR_DELAY_MS);
    else if (restoreError !== null) {
      const message = errorMessage(restoreError);
      setTimeout(() => notify({ kind: "restoreFailed", message }), RESTORED_SNACKBAR_DELAY_MS);
    }
    if (options.seed && data.schedules.length === 0 && data.events.length === 0 && !seededBefore()) {
      const sample = buildSeedData(new Date());
      await repository.saveSchedules(sample.schedules);
      await repository.saveEvents(sample.events);
      await repository.saveLinks(sample.links);
      await repository.saveSettings(data.settings);
      markSeeded();
      data = await repository.load();
    }
    const { schedules, events, links, notes, settings } = data;
    set({ schedules, events, links, notes, settings, ready: true, error: null });
    // The start's timings read this point (benchmarks, the inspector's timeline).
    globalThis.performance?.mark?.(STORE_READY_MARK);
  } catch (error) {
    console.error(error);
    set({ ready: true, error: errorMessage(error) });
  }
}
