// What the main window's page does once its data store is ready (or failed).
import { checkMainWindowLanguage, type TrayLabels } from "../i18n/languageCheck";
import { currentWindow, invoke } from "../platform/bridge";
import { WIDGET_USED_STORAGE_KEY } from "../widget/widgetModel";

export const PRELOAD_DELAY_MS = 800;
export const WIDGET_PREPARE_DELAY_MS = 3000;

export interface WindowLike {
  show(): Promise<unknown>;
  setFocus(): Promise<unknown>;
}

export interface StartupDeps {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  currentWindow(): Promise<WindowLike | null>;
  preload(): void;
  storage(): Pick<Storage, "getItem"> | null;
  /** The `language` setting as loaded. */
  language: string;
  checkLanguage?: (setting: string, deps: { sendTrayLabels(labels: TrayLabels): unknown; reload(): void }) => void;
  reload(): void;
}

function widgetUsed(deps: StartupDeps): boolean {
  try {
    const value = deps.storage()?.getItem(WIDGET_USED_STORAGE_KEY);
    return typeof value === "string" && value !== "";
  } catch {
    return false;
  }
}

/**
 * Runs the ready steps in their order and answers the clean-up of their
 * timers. The show waits for a task, not an animation frame: a hidden web
 * view gets no frames here, so a frame would never come.
 */
export function runReadySteps(deps: StartupDeps): () => void {
  const timers = [
    setTimeout(deps.preload, PRELOAD_DELAY_MS),
    setTimeout(() => {
      if (widgetUsed(deps)) void deps.invoke("prepare_widget").catch(() => undefined);
    }, WIDGET_PREPARE_DELAY_MS),
  ];
  (deps.checkLanguage ?? checkMainWindowLanguage)(deps.language, {
    sendTrayLabels: (labels) =>
      deps.invoke("set_tray_labels", { open: labels.open, widget: labels.widget, quit: labels.quit }),
    reload: deps.reload,
  });
  timers.push(
    setTimeout(() => {
      void (async () => {
        // A failed question leaves the window to the host's delayed show.
        const hidden = await deps.invoke("launched_hidden");
        if (hidden === true) return;
        const win = await deps.currentWindow();
        if (!win) return;
        await win.show();
        await win.setFocus();
      })().catch(() => undefined);
    }, 0),
  );
  return () => timers.forEach(clearTimeout);
}

function browserStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The main window's ready steps, with `language` the setting as loaded. */
export function runMainReadySteps(language: string, preload: () => void): () => void {
  return runReadySteps({
    invoke: (command, args) => invoke(command, args),
    currentWindow,
    preload,
    storage: browserStorage,
    language,
    reload: () => location.reload(),
  });
}
