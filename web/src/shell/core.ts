// Page side of the desktop shell: command invocation over the IPC object the
// shell injects into every page it serves (ipcClient.ts, built on its own).

export interface ShellIpc {
  readonly label: string;
  invoke(cmd: string, args?: unknown, options?: InvokeOptions): Promise<unknown>;
  register(handler: (message: unknown) => void): number;
  unregister(id: number): void;
  /** Present only with the host's web extension. */
  releaseMemory?(): void;
}

export interface InvokeOptions {
  headers?: Record<string, string>;
}

declare global {
  interface Window {
    __TRELVIK_IPC__?: ShellIpc;
  }
}

export function shellIpc(): ShellIpc | undefined {
  return typeof window === "undefined" ? undefined : window.__TRELVIK_IPC__;
}

/** Calls a host command; rejects with the host's error text. */
export function invoke<T = unknown>(
  cmd: string,
  args?: Record<string, unknown> | ArrayBuffer | Uint8Array,
  options?: InvokeOptions,
): Promise<T> {
  const ipc = shellIpc();
  if (!ipc) return Promise.reject("the desktop shell is not available");
  return ipc.invoke(cmd, args, options) as Promise<T>;
}

/** The label of the window that shows this page ("main", "widget", "toast"). */
export function windowLabel(): string | null {
  return shellIpc()?.label ?? null;
}
