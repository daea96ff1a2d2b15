// The main window's silent update checks, from the first time its data store is ready.
import { useEffect, useRef } from "react";
import { notifyUpdate } from "../platform/notifications";
import { useDataStore } from "../store/dataStore";
import { startUpdateChecks, type UpdateNotifier } from "./updateFlow";

export function useUpdateChecks(notify: UpdateNotifier = notifyUpdate): void {
  const ready = useDataStore((s) => s.ready);
  const started = useRef(false);
  useEffect(() => {
    if (!ready || started.current) return;
    started.current = true;
    return startUpdateChecks(notify);
  }, [ready, notify]);
}
