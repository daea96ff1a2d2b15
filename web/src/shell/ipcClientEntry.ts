// The IPC client as the host injects it: built into one script of its own
// ("ipc-client.js", no imports) that the host wraps in a function declaring
// `__ipcConfig` with the window's values, so none of them becomes a global.
import { installIpcClient, type IpcClientConfig, type IpcWindow } from "./ipcClient";

declare const __ipcConfig: IpcClientConfig;

installIpcClient(window as unknown as IpcWindow, __ipcConfig);
