// The main window's silent update checks, from the first time its data store is ready.
import { useEffect, useRef } from "react";
import { useDataStore } from "../store/dataStore";
import { startUpdateChecks, type UpdateNotifier } from "./updateFlow";

// A plain desktop notification, until the page's notification block offers its update notice.
const plainNotice: UpdateNotifier = async (title, body) => {
  const { sendNotification } = await import("../shell/notification");
  await sendNotification({ title, body });
};

export function useUpdateChecks(notify: UpdateNotifier = plainNotice): void {
  const ready = useDataStore((s) => s.ready);
  const started = useRef(false);
  useEffect(() => {
    if (!ready || started.current) return;
    started.current = true;
    return startUpdateChecks(notify);
  }, [ready, notify]);
}
