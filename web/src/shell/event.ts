// The shell's event bus: listen, unlisten and emit by event name.
import { invoke, shellIpc } from "./core";

export interface ShellEvent<T> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

export async function listen<T>(event: string, handler: (e: ShellEvent<T>) => void): Promise<UnlistenFn> {
  const ipc = shellIpc();
  if (!ipc) throw new Error("the desktop shell is not available");
  const id = ipc.register((message) => handler(message as ShellEvent<T>));
  try {
    await invoke("plugin:event|listen", { event, handler: id });
  } catch (e) {
    ipc.unregister(id);
    throw e;
  }
  return () => {
    ipc.unregister(id);
    void invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => undefined);
  };
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>("plugin:event|emit", { event, payload: payload ?? null });
}
