// The platform of an ordinary browser, where the page runs as a preview:
// commands answer null, files come from the browser's file input and go out
// as downloads, links open in a tab; what only the desktop can do is refused.
import type { DialogFilter, Platform, PickedFile } from "./platform";

const NOT_IN_SHELL = "the desktop shell is not available";

const refuse = (): Promise<never> => Promise.reject(new Error(NOT_IN_SHELL));

/** A file input for one file of the filters' extensions; resolves null when nothing is chosen. */
function pickFile(filters: readonly DialogFilter[]): Promise<PickedFile | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = filters.flatMap((f) => f.extensions.map((e) => `.${e}`)).join(",");
    input.addEventListener("change", () => {
      const file = input.files?.[0];
      if (!file) resolve(null);
      else
        resolve({
          name: file.name,
          bytes: async () => new Uint8Array(await file.arrayBuffer()),
          text: () => file.text(),
        });
    });
    input.addEventListener("cancel", () => resolve(null));
    input.click();
  });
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

export const browserPlatform: Platform = {
  invoke: async () => null,
  currentWindow: async () => null,
  framelessWindow: false,
  installDragRegions: () => undefined,

  emit: async () => undefined,
  listen: async () => () => undefined,

  pickFile,
  async saveFile(defaultName, text) {
    downloadText(defaultName, text);
    return defaultName;
  },
  revealDataFolder: async () => undefined,
  async openUrl(url) {
    window.open(url, "_blank", "noopener");
  },

  sql: null,

  showToast: refuse,
  notifyWithActions: refuse,
  // Never asks: a preview has no business prompting for permission.
  async showNotification(title, body) {
    if (typeof Notification !== "undefined" && Notification.permission === "granted") new Notification(title, { body });
  },

  setAutostart: async (on) => on,
  autostartEnabled: refuse,
  registerGlobalShortcut: async () => true as const,

  updater: null,
  appVersion: async () => "dev",

  releaseMemory: () => undefined,
};
