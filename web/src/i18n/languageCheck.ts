import type { Dictionary } from "./dictionary";
import {
  browserEnvironment,
  readStoredLanguage,
  resolveLanguage,
  storeLanguage,
  uiLanguage,
  uiText,
  type LanguageEnvironment,
} from "./language";

export interface TrayLabels {
  open: string;
  widget: string;
  quit: string;
}

export interface LanguageCheckDeps {
  /** Sends the tray menu labels to the host; a rejected promise is ignored. */
  sendTrayLabels(labels: TrayLabels): unknown;
  reload(): void;
  env?: LanguageEnvironment;
  /** The language and dictionary the page loaded with; `uiLanguage` and `uiText` by default. */
  loadedLanguage?: string;
  text?: Dictionary;
}

/**
 * Run once when the main window's data store first becomes ready: keeps the `language`
 * setting in browser storage for the next load, then either labels the tray in the page's
 * language or reloads so the page starts in the setting's language.
 *
 * A reload only helps when the next load will read the wanted language back from storage.
 * When storage refuses the write (or cannot be read), reloading would come back to the same
 * language and reload again forever, so the page stays in its loaded language instead.
 */
export function checkMainWindowLanguage(setting: string, deps: LanguageCheckDeps): void {
  const env = deps.env ?? browserEnvironment;
  const loaded = deps.loadedLanguage ?? uiLanguage;
  const text = deps.text ?? uiText;

  storeLanguage(setting, env);
  const wanted = resolveLanguage(setting, env);
  if (wanted !== loaded && readStoredLanguage(env) === wanted) {
    deps.reload();
    return;
  }
  const labels = { open: text.tray.open, widget: text.tray.widget, quit: text.tray.quit };
  // A tray that keeps its first labels is not worth reporting, and a failure here must not
  // stop the start-up steps that follow the check.
  try {
    Promise.resolve(deps.sendTrayLabels(labels)).catch(() => undefined);
  } catch {
    // Same as a rejected request.
  }
}
