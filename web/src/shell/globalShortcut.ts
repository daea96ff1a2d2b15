// Page side of the global-shortcut component. A registration names the
// page's own channel (an IPC handler id); the host sends every press and
// release of the combination through it.
import { invoke, shellIpc } from "./core";

export type ShortcutState = "Pressed" | "Released";

export interface ShortcutEvent {
  readonly shortcut: string;
  readonly state: ShortcutState | string;
}

function shortcutEvent(message: unknown): ShortcutEvent | null {
  if (typeof message !== "object" || message === null) return null;
  // The channel may carry the event itself or an event-bus envelope around it.
  const m = message as { shortcut?: unknown; state?: unknown; payload?: unknown };
  const e = typeof m.state === "string" ? m : (m.payload as typeof m | undefined);
  if (!e || typeof e.state !== "string") return null;
  return { shortcut: typeof e.shortcut === "string" ? e.shortcut : "", state: e.state };
}

// Channels by accelerator, so that unregistering also drops the page's handler.
const channels = new Map<string, number>();

function dropChannels(shortcuts: Iterable<string>): void {
  const ipc = shellIpc();
  for (const s of shortcuts) {
    const id = channels.get(s);
    channels.delete(s);
    if (id !== undefined && ![...channels.values()].includes(id)) ipc?.unregister(id);
  }
}

/** Registers the accelerators; rejects with the component's text when one is taken or malformed. */
export async function register(shortcuts: readonly string[], handler: (event: ShortcutEvent) => void): Promise<void> {
  const ipc = shellIpc();
  if (!ipc) throw new Error("the desktop shell is not available");
  const id = ipc.register((message) => {
    const e = shortcutEvent(message);
    if (e) handler(e);
  });
  try {
    await invoke("plugin:global-shortcut|register", { shortcuts: [...shortcuts], handler: id });
  } catch (e) {
    ipc.unregister(id);
    throw e;
  }
  dropChannels(shortcuts);
  for (const s of shortcuts) channels.set(s, id);
}

export async function unregister(shortcuts: readonly string[]): Promise<void> {
  try {
    await invoke<void>("plugin:global-shortcut|unregister", { shortcuts: [...shortcuts] });
  } finally {
    dropChannels(shortcuts);
  }
}
