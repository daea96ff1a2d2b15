// Undo steps as pairs of snapshots. Snapshots hold the lists by reference:
// records are never changed in place, so no copy is needed.
import type { DataSet } from "../model/records";

/** The lists an undo step restores. */
export type HistorySnapshot = Pick<DataSet, "schedules" | "events" | "links">;

export interface HistoryEntry {
  readonly label: string;
  readonly before: HistorySnapshot;
  readonly after: HistorySnapshot;
}

export class UndoHistory {
  past: HistoryEntry[] = [];
  future: HistoryEntry[] = [];
  private readonly listeners = new Set<() => void>();

  constructor(readonly limit: number = 50) {}

  /** Calls `listener` after every change of the steps; answers the function that stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private changed(): void {
    for (const listener of [...this.listeners]) listener();
  }

  /** A new step drops the oldest beyond the limit and forgets what was undone. */
  push(entry: HistoryEntry): void {
    this.past.push(entry);
    if (this.past.length > this.limit) this.past.shift();
    this.future = [];
    this.changed();
  }

  undo(): HistoryEntry | undefined {
    const entry = this.past.pop();
    if (entry) {
      this.future.push(entry);
      this.changed();
    }
    return entry;
  }

  redo(): HistoryEntry | undefined {
    const entry = this.future.pop();
    if (entry) {
      this.past.push(entry);
      this.changed();
    }
    return entry;
  }

  clear(): void {
    this.past = [];
    this.future = [];
    this.changed();
  }

  get canUndo(): boolean {
    return this.past.length > 0;
  }

  get canRedo(): boolean {
    return this.future.length > 0;
  }
}

export function sameSnapshot(a: HistorySnapshot, b: HistorySnapshot): boolean {
  return a.schedules === b.schedules && a.events === b.events && a.links === b.links;
}
