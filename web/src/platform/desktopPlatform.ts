// The platform inside the desktop shell, over the page side of its IPC. The
// bindings every window needs at start (commands, events, its window, SQL)
// are part of the first script; the others load on first use.
import { invoke, shellIpc } from "../shell/core";
import { installDragRegions } from "../shell/dragRegion";
import { emit, listen } from "../shell/event";
import { uiText } from "../i18n/language";
import { Database, closeDatabase } from "../shell/sql";
import { getCurrentWindow } from "../shell/window";
import type { DialogFilter, Platform, PickedFile, SqlComponent } from "./platform";

const sql: SqlComponent = {
  open(url) {
    const loaded = Database.load(url);
    return { db: Database.at(url), loaded };
  },
  close: closeDatabase,
};

/** The last part of a path, after the last "\" or "/". */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

async function pickFile(filters: readonly DialogFilter[]): Promise<PickedFile | null> {
  const dialog = await import("../shell/dialog");
  const t = uiText.io;
  // Titled and labelled in the program's language, as the save dialog is.
  const path = await dialog.open({
    multiple: false,
    directory: false,
    filters,
    title: t.openDialogTitle,
    acceptLabel: t.openDialogAccept,
    cancelLabel: t.saveDialogCancel,
  });
  if (typeof path !== "string") return null;
  return {
    name: fileNameOf(path),
    bytes: async () => (await import("../shell/fs")).readFile(path),
    text: async () => (await import("../shell/fs")).readTextFile(path),
  };
}

async function saveFile(defaultName: string, text: string, filters: readonly DialogFilter[]): Promise<string | null> {
  const dialog = await import("../shell/dialog");
  const t = uiText.io;
  const path = await dialog.save({
    defaultPath: defaultName,
    filters,
    title: t.saveDialogTitle,
    acceptLabel: t.saveDialogAccept,
    cancelLabel: t.saveDialogCancel,
  });
  if (typeof path !== "string" || path === "") return null;
  const fs = await import("../shell/fs");
  await fs.writeTextFile(path, text);
  return path;
}

// The accelerator this page registered last; one registration per page.
let registeredShortcut: string | null = null;
// Calls run one after another, so two overlapping calls cannot both end
// up registered.
let shortcutQueue: Promise<unknown> = Promise.resolve();

function registerGlobalShortcut(accelerator: string): Promise<true | string> {
  const run = shortcutQueue.then(() => replaceShortcut(accelerator));
  shortcutQueue = run.catch(() => undefined);
  return run;
}

async function replaceShortcut(accelerator: string): Promise<true | string> {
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
  } catch (e) {
    return String(e);
  }
  registeredShortcut = accelerator;
  return true;
}

export const desktopPlatform: Platform = {
  invoke: (command, args) => invoke(command, args ?? {}),
  currentWindow: async () => getCurrentWindow(),
  framelessWindow: true,
  installDragRegions,

  emit: (event, payload) => emit(event, payload),
  listen: (event, handler) => listen(event, (e) => handler(e.payload as never)),

  pickFile,
  saveFile,
  async revealDataFolder() {
    const path = await invoke<string>("db_path");
    if (typeof path !== "string" || path === "") return;
    const opener = await import("../shell/opener");
    await opener.revealItemInDir(path);
  },
  async openUrl(url) {
    const opener = await import("../shell/opener");
    await opener.openUrl(url);
  },

  sql,

  async showToast(toast) {
    await invoke("show_toast", { toast });
  },
  async notifyWithActions(notice) {
    await invoke("notify_actions", { ...notice });
  },
  async showNotification(title, body) {
    const component = await import("../shell/notification");
    let granted = await component.isPermissionGranted();
    if (!granted) granted = (await component.requestPermission()) === "granted";
    if (granted) await component.sendNotification({ title, body });
  },

  async setAutostart(on) {
    const autostart = await import("../shell/autostart");
    if (on) await autostart.enable();
    else await autostart.disable();
    return autostart.isEnabled();
  },
  async autostartEnabled() {
    return (await import("../shell/autostart")).isEnabled();
  },
  registerGlobalShortcut,

  updater: {
    check: async () => (await import("../shell/updater")).check(),
    downloadAndInstall: async (onEvent) => (await import("../shell/updater")).downloadAndInstall(onEvent),
    relaunch: async () => (await import("../shell/process")).relaunch(),
  },
  async appVersion() {
    return (await import("../shell/app")).getVersion();
  },

  // Nothing happens without the host's web extension.
  releaseMemory: () => shellIpc()?.releaseMemory?.(),
};
