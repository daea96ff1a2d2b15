// Recovery from a database that cannot be opened: the choice made on the
// recovery screen is kept in browser storage, the damaged file is moved aside
// and the program restarts; the next start's data store writes the chosen
// backup into the new, empty database before it loads anything.
import { invoke } from "../platform/bridge";
import type { Repository } from "../store/repositoryTypes";
import { readBackup } from "./backup";
import { readBackupFile } from "./backupCommands";

export { listBackups } from "./backupCommands";

export const PENDING_RESTORE_KEY = "trelvik.pending-restore";

/**
 * Remembers the backup to restore (null: start empty), sets the database
 * aside and restarts. Does not come back on success; a failure of either
 * command rejects, and the restart is not tried after a failed set-aside.
 */
export async function requestPendingRestore(name: string | null): Promise<void> {
  try {
    if (name === null) localStorage.removeItem(PENDING_RESTORE_KEY);
    else localStorage.setItem(PENDING_RESTORE_KEY, name);
  } catch {
    // Without storage the restart still gives a fresh database.
  }
  await invoke("quarantine_db");
  await invoke("restart");
}

function takePendingName(): string | null {
  const value = localStorage.getItem(PENDING_RESTORE_KEY);
  localStorage.removeItem(PENDING_RESTORE_KEY);
  return value;
}

/**
 * Applies the pending restore, tried once: the key is removed before anything
 * else. Only a database created in this start (no schedules and no events) is
 * written; one that holds data (opened again after a failed set-aside, or
 * mended by hand) is never overwritten. Answers true when a backup was
 * written; errors of reading, checking and writing reject.
 */
export async function applyPendingRestore(repository: Repository): Promise<boolean> {
  let name: string | null;
  try {
    name = takePendingName();
  } catch {
    return false;
  }
  if (name === null) return false;
  const present = await repository.load();
  if (present.schedules.length > 0 || present.events.length > 0) {
    console.warn(`pending restore of ${name} dropped: the database already holds data`);
    return false;
  }
  const text = await readBackupFile(name);
  if (text === null) return false;
  await repository.replaceAll(readBackup(text));
  return true;
}
