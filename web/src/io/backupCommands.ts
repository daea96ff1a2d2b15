// The host's four backup commands as the page calls them. Outside the
// desktop shell every command answers null, which each function turns into
// its neutral answer.
import { formatDate } from "../model/dates";
import type { DataSet } from "../model/records";
import { invoke } from "../platform/bridge";
import { backupText } from "./backup";

export const BACKUP_PREFIX = "trelvik-";
export const BACKUP_SUFFIX = ".json";

/** "trelvik-<date>.json", the name the host gives a backup of that date text. */
export function backupName(date: string): string {
  return `${BACKUP_PREFIX}${date}${BACKUP_SUFFIX}`;
}

/** Writes the text as the backup of that date; answers its full path, or null outside the shell. */
export async function writeBackup(date: string, content: string): Promise<string | null> {
  const path = await invoke<string>("write_backup", { date, content });
  return typeof path === "string" ? path : null;
}

/** The greatest backup name, or null when there is none (and outside the shell). */
export async function lastBackup(): Promise<string | null> {
  const name = await invoke<string | null>("last_backup");
  return typeof name === "string" ? name : null;
}

/** Backup names, greatest first; empty outside the shell. */
export async function listBackups(): Promise<string[]> {
  const names = await invoke<string[]>("list_backups");
  return Array.isArray(names) ? names.filter((n): n is string => typeof n === "string") : [];
}

/** The stored text of a backup, or null outside the shell. */
export async function readBackupFile(name: string): Promise<string | null> {
  const text = await invoke<string>("read_backup", { name });
  return typeof text === "string" ? text : null;
}

/**
 * Writes today's backup unless the greatest backup already is today's; a
 * failed write rejects with the host's error. Used by the hourly check and
 * before a schedule is deleted, whose question promises today's backup.
 */
export async function ensureTodaysBackup(now: Date, snapshot: () => DataSet): Promise<void> {
  const today = formatDate(now);
  const last = await lastBackup().catch(() => null);
  if (last === backupName(today)) return;
  await writeBackup(today, backupText(snapshot()));
}

/**
 * A copy of the data kept before it is replaced or deleted wholesale. Its name
 * carries the time of day after the date (trelvik-2026-10-27-142501.json), so
 * it never replaces the day's automatic backup or an earlier safety copy; it
 * sorts just below that day's automatic backup and is never pruned.
 */
export function writeSafetyCopy(data: DataSet, now: Date = new Date()): Promise<string | null> {
  const pad = (n: number) => String(n).padStart(2, "0");
  const time = `${pad(now.getHours())}${pad(now.getMinutes())}${pad(now.getSeconds())}`;
  return writeBackup(`${formatDate(now)}-${time}`, backupText(data));
}
