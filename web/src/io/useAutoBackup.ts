// The daily automatic backup of the main window: an hourly check that writes
// today's backup when the greatest one is not today's. It runs only over a
// database (the browser's preview keeps none) and only over data that loaded:
// while the recovery screen is shown, the empty store must never become a
// backup.
import { useEffect } from "react";
import type { DataSet } from "../model/records";
import { sqlComponent } from "../platform/bridge";
import { fullSnapshot, useDataStore } from "../store/dataStore";
import { ensureTodaysBackup } from "./backupCommands";

export const AUTO_BACKUP_INTERVAL_MS = 3_600_000;

/** One check; a failure reaches the developer console only, and the next check tries again. */
export async function autoBackupCheck(now: Date = new Date(), snapshot: () => DataSet = fullSnapshot): Promise<void> {
  try {
    await ensureTodaysBackup(now, snapshot);
  } catch (error) {
    console.error("automatic backup failed:", error);
  }
}

export function useAutoBackup(): void {
  const ready = useDataStore((s) => s.ready);
  const failed = useDataStore((s) => s.error !== null);
  useEffect(() => {
    if (!ready || failed || sqlComponent() === null) return;
    void autoBackupCheck();
    const timer = setInterval(() => void autoBackupCheck(), AUTO_BACKUP_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [ready, failed]);
}

// Under automation the restore from a file is loaded at once, so that tests
// can reach it before the export panel's card is opened.
if (typeof navigator !== "undefined" && navigator.webdriver === true) void import("./backupRestore");
