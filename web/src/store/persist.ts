// The save wrapper every data-store action writes through. Writes run one
// after another in the order the actions made them, so two quick saves of
// one record can never land in the database in the reverse order.
import { newId, nowIso } from "../model/ids";
import { emitDataChanged } from "../platform/bridge";
import { notify } from "./notices";
import { setWriteQueue } from "./pendingWrites";
import { errorMessage, getRepository } from "./repository";
import type { Repository } from "./repositoryTypes";

export type RepositoryOperation = (repository: Repository) => Promise<unknown>;

let queue: Promise<void> = Promise.resolve();
let failures = 0;

/** How many writes have failed in this page so far: a caller that reports its own success compares it before and after. */
export function failedWrites(): number {
  return failures;
}

/**
 * Writes one change and broadcasts it. Never rejects: a failure is logged and
 * reported as a failed save, and memory is left as changed.
 */
export function persist(operation: RepositoryOperation): Promise<void> {
  return persistReporting(operation).then(() => undefined);
}

/** `persist`, answering whether the write landed. */
export function persistChecked(operation: RepositoryOperation): Promise<boolean> {
  return persistReporting(operation).then((failure) => failure === null);
}

/** `persist` that answers null once the write reached the repository, else the failure's text. */
export function persistReporting(operation: RepositoryOperation): Promise<string | null> {
  const run = queue.then(async () => {
    try {
      await operation(await getRepository());
    } catch (error) {
      console.error(error);
      failures++;
      const message = errorMessage(error);
      notify({ kind: "saveFailed", message });
      return message;
    }
    emitDataChanged().catch(() => undefined);
    return null;
  });
  queue = run.then(() => undefined);
  return run;
}

/** Resolves once every write made so far, and every one made while waiting, has run. */
async function writesSettled(): Promise<void> {
  let seen: Promise<void>;
  do {
    seen = queue;
    await seen;
  } while (seen !== queue);
}

// Asked for before the program ends (see pendingWrites).
setWriteQueue(writesSettled);

export type Stamped<T> = Omit<T, "id" | "createdAt" | "updatedAt"> & {
  readonly id: string;
  readonly createdAt: string;
  readonly updatedAt: string;
};

/** The fields with an id and time stamps; the id comes first, the stamps keep their places. */
export function stampRecord<T extends object>(
  fields: T,
  id: string = newId(),
  createdAt: string = nowIso(),
): Stamped<T> {
  return Object.assign({ id }, fields, { id, createdAt, updatedAt: nowIso() }) as Stamped<T>;
}

/** The record with its change time renewed. */
export function restamped<T extends { readonly updatedAt: string }>(record: T): T {
  return { ...record, updatedAt: nowIso() };
}
