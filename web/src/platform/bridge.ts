// The one module through which features reach the desktop: the platform is
// chosen here once, and every function below goes to it, so no feature asks
// whether it runs inside the shell.
import type { ShellIpc } from "../shell/core";
import { browserPlatform } from "./browserPlatform";
import { desktopPlatform } from "./desktopPlatform";
import type { Platform } from "./platform";

export type {
  DialogFilter,
  DownloadEvent,
  Monitor,
  PhysicalSize,
  PickedFile,
  SqlColumns,
  SqlComponent,
  SqlDatabase,
  SqlRow,
  SqlStatement,
  SqlValue,
  Updater,
  WindowHandle,
} from "./platform";

export const DATA_CHANGED = "trelvik://data-changed";
export const TOAST_EVENT = "trelvik://toast";
export const NOTIFICATION_ACTION = "trelvik://notification-action";
export const UPDATE_INSTALL = "trelvik://update-install";
/** The host says whether a tray host shows the icon (a boolean). */
export const TRAY_SHOWN = "trelvik://tray-shown";
/** Before a quit or a restart: the page writes what it holds, then calls "flushed". */
export const FLUSH_EVENT = "trelvik://flush";

/** The shell injects its IPC object at document start, before any script of the page runs. */
export function detectPlatform(): Platform {
  const ipc: ShellIpc | undefined =
    typeof window === "undefined" || window === null ? undefined : window.__TRELVIK_IPC__;
  return typeof ipc === "object" && ipc !== null ? desktopPlatform : browserPlatform;
}

let chosen: Platform | null = null;

/**
 * The one the entry installed at start. Modules run without the entry (unit
 * tests) follow the fake shell a test puts in place or takes away.
 */
export function platform(): Platform {
  return chosen ?? detectPlatform();
}

/** For the entry, and for a test that installs a fake (null: back to following the shell). */
export function installPlatform(next: Platform | null): void {
  chosen = next;
}

export function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T | null> {
  return platform().invoke<T>(command, args);
}
export const currentWindow: Platform["currentWindow"] = () => platform().currentWindow();
export const framelessWindow = (): boolean => platform().framelessWindow;
export const installDragRegions: Platform["installDragRegions"] = (doc) => platform().installDragRegions(doc);

export const emitEvent: Platform["emit"] = (event, payload) => platform().emit(event, payload);
export function listenEvent<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  return platform().listen<T>(event, handler);
}

export function emitDataChanged(): Promise<void> {
  return emitEvent(DATA_CHANGED);
}

/** Follows the data-changed broadcast of any window; answers the unsubscribe. */
export function onDataChanged(callback: () => void): Promise<() => void> {
  return listenEvent(DATA_CHANGED, () => callback());
}

export const pickFile: Platform["pickFile"] = (filters) => platform().pickFile(filters);
export const saveFile: Platform["saveFile"] = (name, text, filters) => platform().saveFile(name, text, filters);
export const revealDataFolder: Platform["revealDataFolder"] = () => platform().revealDataFolder();
export const openUrl: Platform["openUrl"] = (url) => platform().openUrl(url);

/** Null where the records live in the browser's storage. */
export const sqlComponent = (): Platform["sql"] => platform().sql;

export const showToast: Platform["showToast"] = (toast) => platform().showToast(toast);
export const notifyWithActions: Platform["notifyWithActions"] = (notice) => platform().notifyWithActions(notice);
export const showNotification: Platform["showNotification"] = (title, body) => platform().showNotification(title, body);

export const setAutostart: Platform["setAutostart"] = (on) => platform().setAutostart(on);
export const autostartEnabled: Platform["autostartEnabled"] = () => platform().autostartEnabled();
export const registerGlobalShortcut: Platform["registerGlobalShortcut"] = (accelerator) =>
  platform().registerGlobalShortcut(accelerator);

/** Null where no installed program can be updated. */
export const updater = (): Platform["updater"] => platform().updater;
export const programVersion: Platform["appVersion"] = () => platform().appVersion();

export const releaseMemory: Platform["releaseMemory"] = () => platform().releaseMemory();
