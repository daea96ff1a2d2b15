// How the focus timer tells the person a phase changed: the system's
// notification inside the desktop shell, the browser's own outside it.
import { isDesktopShell } from "../platform/bridge";

export type FocusNotice = (title: string, body: string) => void;

export const plainNotice: FocusNotice = (title, body) => {
  if (isDesktopShell()) {
    void import("../shell/notification").then((n) => n.sendNotification({ title, body })).catch(() => undefined);
    return;
  }
  try {
    if (typeof Notification !== "undefined" && Notification.permission === "granted") new Notification(title, { body });
  } catch {
    // No notifications in this browser.
  }
};
