// The save wrapper every data-store action writes through. Writes run one
// after another in the order the actions made them, so two quick saves of
// one record can never land in the database in the reverse order.
import { uiText } from "../i18n/language";
import { newId, nowIso } from "../model/ids";
import { emitDataChanged } from "../platform/bridge";
import { showSnackbar } from "../ui/snackbars";
import { errorMessage, getRepository, type Repository } from "./repository";

export type RepositoryOperation = (repository: Repository) => Promise<unknown>;

let queue: Promise<void> = Promise.resolve();
let failures = 0;

/** How many writes have failed in this page so far: a caller that reports its own success compares it before and after. */
export function failedWrites(): number {
  return failures;
}

/**
 * Writes one change and broadcasts it. Never rejects: a failure is logged and
 * reported with the save-failed snackbar, and memory is left as changed.
 */
export function persist(operation: RepositoryOperation): Promise<void> {
  return persistChecked(operation).then(() => undefined);
}

/** `persist`, answering whether the write landed. */
export function persistChecked(operation: RepositoryOperation): Promise<boolean> {
  const run = queue.then(async () => {
    try {
      await operation(await getRepository());
    } catch (error) {
      console.error(error);
      failures++;
      showSnackbar(uiText.common.saveFailed(errorMessage(error)));
      return false;
    }
    emitDataChanged().catch(() => undefined);
    return true;
  });
  queue = run.then(() => undefined);
  return run;
}

export type Stamped<T> = Omit<T, "id" | "createdAt" | "updatedAt"> & {
  readonly id: string;
  readonly createdAt: string;
  readonly updatedAt: string;
};

/** The fields with an id and time stamps; the id comes first, the stamps keep their places. */
export function stampRecord<T extends object>(fields: T, id: string = newId(), createdAt: string = nowIso()): Stamped<T> {
  return Object.assign({ id }, fields, { id, createdAt, updatedAt: nowIso() }) as Stamped<T>;
}
