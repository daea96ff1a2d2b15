// What the notification block reads from the main window's settings at the
// moment of each notice.
import type { Settings } from "../model/records";
import type { NotificationPrefs } from "../platform/notifications";
import { resolveTheme } from "../theme/theme";

export function notificationPrefsFrom(settings: Settings): NotificationPrefs {
  return { style: settings.notifyStyle, theme: resolveTheme(settings.theme), seconds: settings.toastSeconds };
}
