// What a page still has to write when the program is about to end: saves
// that wait for a timer (a note typed a moment ago) and the store's writes
// on their way. The host asks every page for them before a quit or a
// restart and waits a short while for the answer.

type Write = () => Promise<unknown>;

const timedSaves = new Set<Write>();
let writeQueue: Write | null = null;

/** A save that waits for its timer, written at once when the page is asked to; answers its removal. */
export function holdTimedSave(write: Write): () => void {
  timedSaves.add(write);
  return () => void timedSaves.delete(write);
}

/** The page's queue of writes: `settled` resolves once every write made so far has run. */
export function setWriteQueue(settled: Write): void {
  writeQueue = settled;
}

/** Writes every timed save now, then waits until the queue has run dry. Never rejects. */
export async function writeAllPending(): Promise<void> {
  // The timed saves go through the queue: they join it before it is waited for.
  await Promise.allSettled([...timedSaves].map((write) => write()));
  await writeQueue?.().catch(() => undefined);
}
