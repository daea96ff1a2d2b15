// The settings whose change is more than a write: the language (a reload),
// start at login (the system's state wins) and the global shortcut (tried
// before it is saved).
import { resolveLanguage, storeLanguage, uiLanguage, uiText } from "../../i18n/language";
import { autostartEnabled, registerGlobalShortcut, setAutostart } from "../../platform/bridge";
import { dataStore } from "../../store/dataStore";
import { showSnackbar } from "../../ui/snackbars";
import { shortcutRefusal, type ShortcutRefusal } from "./shortcutFromKeyEvent";

export interface LanguageDeps {
  reload(): void;
  loadedLanguage?: string;
}

/** The same page again, opening on the settings screen where the language was chosen. */
export function settingsAddress(href: string): string {
  const url = new URL(href);
  url.searchParams.set("view", "settings");
  return url.toString();
}

/**
 * Saves the language, keeps it for the next load and reloads when the page
 * would speak another language. A failed save has shown its snackbar; the
 * page then stays as it is and the choice shows the saved value again, so no
 * reload brings back a state that undoes the change.
 */
export async function changeLanguage(
  value: string,
  deps: LanguageDeps = { reload: () => location.replace(settingsAddress(location.href)) },
): Promise<void> {
  const before = dataStore.getState().settings.language;
  const saved = await dataStore.getState().updateSettings({ language: value });
  if (!saved) {
    dataStore.setState((s) => ({ settings: { ...s.settings, language: before } }));
    return;
  }
  storeLanguage(value);
  if (resolveLanguage(value) !== (deps.loadedLanguage ?? uiLanguage)) deps.reload();
}

/** Copies the state of the login entry into the setting when they differ. */
export async function reconcileAutostart(): Promise<void> {
  try {
    const enabled = await autostartEnabled();
    if (enabled !== dataStore.getState().settings.autostart)
      await dataStore.getState().updateSettings({ autostart: enabled });
  } catch {
    // The switch keeps showing the stored setting.
  }
}

/** Stores the state the system answers, not the wish; a refused call changes nothing. */
export async function changeAutostart(on: boolean): Promise<void> {
  let state: boolean;
  try {
    state = await setAutostart(on);
  } catch {
    return;
  }
  await dataStore.getState().updateSettings({ autostart: state });
}

/** Why `keys` is not taken, in the page's language. */
export function shortcutRefusalText(refusal: ShortcutRefusal, keys: string): string {
  const t = uiText.settings;
  switch (refusal) {
    case "shiftAlone":
      return t.shortcutShiftAlone;
    case "programs":
      return t.shortcutPrograms(keys);
    case "desktop":
      return t.shortcutDesktop(keys);
    case "functionKey":
      return t.shortcutFunctionKey(keys);
  }
}

/** What the start says when the stored shortcut could not be held. */
export function shortcutStartText(keys: string, hostError: string): string {
  const refusal = shortcutRefusal(keys);
  if (refusal) return shortcutRefusalText(refusal, keys);
  if (hostError.includes("already taken by another program")) return uiText.settings.shortcutBusyStart(keys);
  return uiText.settings.shortcutFailedStart(keys, hostError);
}

/**
 * Registers first and saves only what registered; a refusal restores the
 * previous one. A combination the desktop never takes is explained, not tried.
 */
export async function changeShortcut(next: string): Promise<void> {
  const refusal = shortcutRefusal(next);
  if (refusal) {
    showSnackbar(shortcutRefusalText(refusal, next));
    return;
  }
  const previous = dataStore.getState().settings.globalShortcut;
  if ((await registerGlobalShortcut(next)) === true) {
    await dataStore.getState().updateSettings({ globalShortcut: next });
    return;
  }
  showSnackbar(uiText.settings.shortcutBusy);
  await registerGlobalShortcut(previous);
}
