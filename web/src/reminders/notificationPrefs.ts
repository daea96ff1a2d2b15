// What the notification block reads from the main window's settings at the
// moment of each notice.
import type { Settings } from "../model/records";
import type { NotificationPrefs } from "../platform/notifications";

function systemPrefersDark(): boolean {
  try {
    return globalThis.matchMedia?.("(prefers-color-scheme: dark)").matches ?? true;
  } catch {
    return true;
  }
}

export function notificationPrefsFrom(settings: Settings, prefersDark: () => boolean = systemPrefersDark): NotificationPrefs {
  const theme = settings.theme === "light" || settings.theme === "dark" ? settings.theme : prefersDark() ? "dark" : "light";
  return { style: settings.notifyStyle, theme, seconds: settings.toastSeconds };
}
