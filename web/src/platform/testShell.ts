// A fake of the IPC object the desktop shell injects into its pages: it
// records every call and answers through a function the test gives. While
// it is in place, the bridge goes to the desktop platform over it.
import { vi } from "vitest";
import type { InvokeOptions, ShellIpc } from "../shell/core";

export interface IpcCall {
  readonly cmd: string;
  readonly args: unknown;
  readonly headers: Record<string, string>;
}

export type Answer = (cmd: string, args: unknown) => unknown;

export interface FakeIpc extends ShellIpc {
  readonly calls: IpcCall[];
  readonly handlers: Map<number, (message: unknown) => void>;
  answer: Answer;
  /** Delivers a message to a registered channel, as the host does. */
  dispatch(id: number, message: unknown): void;
  commands(): string[];
}

export function installFakeIpc(answer: Answer = () => null, label = "main"): FakeIpc {
  let next = 1;
  const ipc: FakeIpc = {
    label,
    calls: [],
    handlers: new Map(),
    answer,
    async invoke(cmd: string, args?: unknown, options?: InvokeOptions) {
      ipc.calls.push({ cmd, args, headers: options?.headers ?? {} });
      return ipc.answer(cmd, args);
    },
    register(handler) {
      const id = next++;
      ipc.handlers.set(id, handler);
      return id;
    },
    unregister(id) {
      ipc.handlers.delete(id);
    },
    dispatch(id, message) {
      ipc.handlers.get(id)?.(message);
    },
    commands: () => ipc.calls.map((c) => c.cmd),
  };
  if (typeof window === "undefined") vi.stubGlobal("window", { __TRELVIK_IPC__: ipc });
  else window.__TRELVIK_IPC__ = ipc;
  return ipc;
}

export function removeFakeIpc(): void {
  if (typeof window !== "undefined") delete window.__TRELVIK_IPC__;
  vi.unstubAllGlobals();
}

/** Lets every settled promise run its continuations. */
export function flush(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
