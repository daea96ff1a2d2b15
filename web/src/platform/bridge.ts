// The one module through which the page reaches the desktop shell. Every
// function checks for the shell first and otherwise falls back to a browser
// behaviour or a neutral answer, so the page also runs in an ordinary
// browser. The shell's page-side modules load only on first use inside it.
import type { DialogFilter } from "../shell/dialog";
import type { ShellIpc } from "../shell/core";
import type { ShellEvent } from "../shell/event";
import type { WindowHandle } from "../shell/window";

export type { DialogFilter } from "../shell/dialog";
export type { WindowHandle } from "../shell/window";

export const DATA_CHANGED = "trelvik://data-changed";
export const TOAST_EVENT = "trelvik://toast";
export const NOTIFICATION_ACTION = "trelvik://notification-action";
export const UPDATE_INSTALL = "trelvik://update-install";

const NOT_IN_SHELL = "the desktop shell is not available";

/** Evaluated on every call: the shell's global may appear after this module loads. */
export function isDesktopShell(): boolean {
  if (typeof window === "undefined" || window === null) return false;
  const ipc: ShellIpc | undefined = window.__TRELVIK_IPC__;
  return typeof ipc === "object" && ipc !== null;
}

/** An application command; outside the shell every command answers null. */
export async function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T | null> {
  if (!isDesktopShell()) return null;
  const core = await import("../shell/core");
  return core.invoke<T>(command, args ?? {});
}

export async function currentWindow(): Promise<WindowHandle | null> {
  if (!isDesktopShell()) return null;
  const { getCurrentWindow } = await import("../shell/window");
  return getCurrentWindow();
}

export async function emitDataChanged(): Promise<void> {
  if (!isDesktopShell()) return;
  const { emit } = await import("../shell/event");
  await emit(DATA_CHANGED);
}

/** Subscribes to the data-changed broadcast of any window; answers the unsubscribe. */
export async function onDataChanged(callback: (event: ShellEvent<unknown>) => void): Promise<() => void> {
  if (!isDesktopShell()) return () => undefined;
  const { listen } = await import("../shell/event");
  return listen<unknown>(DATA_CHANGED, callback);
}

/** Answers the state in force after the change, which may differ from the wish. */
export async function setAutostart(on: boolean): Promise<boolean> {
  if (!isDesktopShell()) return on;
  const autostart = await import("../shell/autostart");
  if (on) await autostart.enable();
  else await autostart.disable();
  return autostart.isEnabled();
}

// The accelerator this page registered last; one registration per page.
let registeredShortcut: string | null = null;
// Calls run one after another, so two overlapping calls cannot both end
// up registered.
let shortcutQueue: Promise<unknown> = Promise.resolve();

export function registerGlobalShortcut(accelerator: string): Promise<boolean> {
  if (!isDesktopShell()) return Promise.resolve(true);
  const run = shortcutQueue.then(() => replaceShortcut(accelerator));
  shortcutQueue = run.catch(() => undefined);
  return run;
}

async function replaceShortcut(accelerator: string): Promise<boolean> {
  // Already held: both the recorder and the settings sync ask for it, and
  // letting it go to take it again would drop a press made in between.
  if (accelerator !== "" && accelerator === registeredShortcut) return true;
  const shortcuts = await import("../shell/globalShortcut");
  if (registeredShortcut !== null) {
    const previous = registeredShortcut;
    registeredShortcut = null;
    await shortcuts.unregister([previous]).catch(() => undefined);
  }
  if (accelerator === "") return true;
  // A held combination toggles once: a key repeat's press without a release between is dropped.
  let down = false;
  try {
    await shortcuts.register([accelerator], (event) => {
      if (event.state === "Released") down = false;
      if (event.state !== "Pressed" || down) return;
      down = true;
      void invoke("toggle_main").catch(() => undefined);
    });
  } catch {
    return false;
  }
  registeredShortcut = accelerator;
  return true;
}

/** The picked file's path, or null when cancelled (and always outside the shell). */
export async function pickFile(filters: readonly DialogFilter[]): Promise<string | null> {
  if (!isDesktopShell()) return null;
  const dialog = await import("../shell/dialog");
  const picked = await dialog.open({ multiple: false, directory: false, filters });
  return typeof picked === "string" ? picked : null;
}

export async function readText(path: string): Promise<string> {
  if (!isDesktopShell()) throw new Error(NOT_IN_SHELL);
  const fs = await import("../shell/fs");
  return fs.readTextFile(path);
}

export async function readBinary(path: string): Promise<Uint8Array> {
  if (!isDesktopShell()) throw new Error(NOT_IN_SHELL);
  const fs = await import("../shell/fs");
  return fs.readFile(path);
}

/**
 * Inside the shell: the save dialog, then the text written as UTF-8; answers
 * the chosen path, or null when cancelled. Outside: a browser download of
 * the text under the default name, which it answers.
 */
export async function saveFile(defaultName: string, text: string, filters: readonly DialogFilter[]): Promise<string | null> {
  if (!isDesktopShell()) {
    downloadText(defaultName, text);
    return defaultName;
  }
  const dialog = await import("../shell/dialog");
  const path = await dialog.save({ defaultPath: defaultName, filters });
  if (typeof path !== "string" || path === "") return null;
  const fs = await import("../shell/fs");
  await fs.writeTextFile(path, text);
  return path;
}

function downloadText(name: string, text: string): void {
  const blob = new Blob([text], { type: "text/plain;charset=utf-8" });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  URL.revokeObjectURL(url);
}

/** Opens the file manager on the data folder with the database selected. */
export async function revealDataFolder(): Promise<void> {
  const path = await invoke<string>("db_path");
  if (typeof path !== "string" || path === "") return;
  const opener = await import("../shell/opener");
  await opener.revealItemInDir(path);
}

export async function openUrl(url: string): Promise<void> {
  if (!isDesktopShell()) {
    window.open(url, "_blank", "noopener");
    return;
  }
  const opener = await import("../shell/opener");
  await opener.openUrl(url);
}
