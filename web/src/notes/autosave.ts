// Autosave of the open note: changes gather in one pending set, written 600 ms
// after the last of them, or at once when the note's editor goes away. The
// status says saved only once the write has reached the database; a failed
// write keeps its changes for the next attempt.

export type SaveStatus =
  { readonly kind: "idle" | "saving" | "saved" } | { readonly kind: "error"; readonly message: string };

const saving: SaveStatus = { kind: "saving" };
const saved: SaveStatus = { kind: "saved" };

export interface NoteChanges {
  readonly title?: string;
  /** The document's JSON text, made only when written: serialising a long note on every key would be wasted. */
  readonly content?: () => string;
}

export interface WrittenChanges {
  readonly title?: string;
  readonly content?: string;
}

export const AUTOSAVE_MS = 600;

export class NoteAutosave {
  private pending: NoteChanges | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private writing = 0;
  private dropped = false;

  constructor(
    /** Answers null once written, else why it failed. */
    private readonly write: (changes: WrittenChanges) => Promise<string | null>,
    private readonly onStatus: (status: SaveStatus) => void,
    private readonly delayMs: number = AUTOSAVE_MS,
  ) {}

  /** Merges the change into the pending set and restarts the timer. */
  change(changes: NoteChanges): void {
    this.dropped = false;
    this.pending = { ...this.pending, ...changes };
    this.onStatus(saving);
    this.clearTimer();
    this.timer = setTimeout(() => void this.flush(), this.delayMs);
  }

  /** True while changes wait for the timer. */
  hasPending(): boolean {
    return this.pending !== null;
  }

  /** Writes the pending set now; nothing to write resolves at once. */
  async flush(): Promise<void> {
    this.clearTimer();
    const taken = this.pending;
    if (taken === null) return;
    this.pending = null;
    const { content, ...rest } = taken;
    const changes: WrittenChanges = content ? { ...rest, content: content() } : rest;
    this.writing++;
    let failure: string | null;
    try {
      failure = await this.write(changes);
    } catch (error) {
      failure = error instanceof Error ? error.message : String(error);
    } finally {
      this.writing--;
    }
    if (this.dropped) return;
    if (failure !== null) {
      // Newer changes win over the failed ones; the next attempt writes both.
      this.pending = { ...toPending(changes), ...(this.pending as NoteChanges | null) };
      if (this.timer === null && this.writing === 0) this.onStatus({ kind: "error", message: failure });
      return;
    }
    if (this.pending === null && this.writing === 0) this.onStatus(saved);
  }

  /** Forgets the pending set and its timer (the note is being deleted). */
  drop(): void {
    this.clearTimer();
    this.pending = null;
    this.dropped = true;
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}

function toPending(changes: WrittenChanges): NoteChanges {
  const { content, ...rest } = changes;
  return content === undefined ? rest : { ...rest, content: () => content };
}
