// Page side of the updater component: check the release manifest, then
// download, verify and install with progress reported through a channel.
import { invoke, shellIpc } from "./core";

export interface UpdateMetadata {
  readonly version: string;
  readonly currentVersion: string;
  readonly body: string;
  readonly date: string | null;
  /** Installed by the package manager: told of, never installed from here. */
  readonly packageManaged: boolean;
}

export type DownloadEvent =
  | { readonly event: "Started"; readonly data: { readonly contentLength: number | null } }
  | { readonly event: "Progress"; readonly data: { readonly chunkLength: number } }
  | { readonly event: "Finished" };

/** The newer release, or null when the running version is the latest. */
export async function check(): Promise<UpdateMetadata | null> {
  const answer = await invoke<Partial<UpdateMetadata> | null>("plugin:updater|check");
  if (!answer || typeof answer.version !== "string") return null;
  return {
    version: answer.version,
    currentVersion: typeof answer.currentVersion === "string" ? answer.currentVersion : "",
    body: typeof answer.body === "string" ? answer.body : "",
    date: typeof answer.date === "string" ? answer.date : null,
    packageManaged: answer.packageManaged === true,
  };
}

/** Downloads, verifies the signature and installs; the host may end the process on success. */
export async function downloadAndInstall(onEvent: (event: DownloadEvent) => void = () => undefined): Promise<void> {
  const ipc = shellIpc();
  if (!ipc) throw new Error("the desktop shell is not available");
  const id = ipc.register((message) => onEvent(message as DownloadEvent));
  try {
    await invoke("plugin:updater|download_and_install", { onEvent: id });
  } finally {
    ipc.unregister(id);
  }
}
