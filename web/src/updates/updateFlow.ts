// Checking for, announcing and installing a signed release. The host's
// updater component fetches the manifest, compares versions, downloads and
// verifies the package; the page decides when and tells the person.
import { uiText } from "../i18n/language";
import { isDesktopShell, UPDATE_INSTALL } from "../platform/bridge";
import { errorMessage } from "../store/openErrors";
import { showSnackbar } from "../ui/snackbars";

export const SILENT_CHECK_DELAY_MS = 15_000;
export const SILENT_CHECK_EVERY_MS = 21_600_000;
export const UPDATE_NOTIFIED_STORAGE_KEY = "trelvik.update-notified";
const PROGRESS_SNACKBAR_STEP = 20;

export type ProgressCallback = (percent: number) => void;

export interface UpdateInfo {
  readonly version: string;
  readonly notes: string;
  /** Downloads, verifies and installs, then the program restarts. */
  install(onProgress?: ProgressCallback): Promise<void>;
}

export interface NoticeLabels {
  readonly install: string;
  readonly later: string;
}

/** The once-per-version notice (the page notification block's update notice). */
export type UpdateNotifier = (title: string, body: string, labels: NoticeLabels) => Promise<unknown>;

/** Whole percent, never above 100 (a server may send more than it announced). */
export function progressPercent(received: number, total: number): number {
  return Math.min(100, Math.round((received / total) * 100));
}

// One install per page: a second request joins the one under way and gets
// its progress reports too.
let running: { promise: Promise<void>; listeners: Set<ProgressCallback> } | null = null;

async function runInstall(report: (percent: number) => void): Promise<void> {
  const updater = await import("../shell/updater");
  let total = 0;
  let received = 0;
  await updater.downloadAndInstall((event) => {
    if (event.event === "Started") total = event.data.contentLength ?? 0;
    else if (event.event === "Progress") {
      received += event.data.chunkLength;
      if (total !== 0) report(progressPercent(received, total));
    }
  });
  // The component restarts the program itself; should its call come back, restart from here.
  const process = await import("../shell/process");
  await process.relaunch();
}

function install(onProgress?: ProgressCallback): Promise<void> {
  if (running === null) {
    const listeners = new Set<ProgressCallback>();
    const promise = runInstall((p) => listeners.forEach((fn) => fn(p))).finally(() => {
      running = null;
    });
    running = { promise, listeners };
  }
  if (onProgress) running.listeners.add(onProgress);
  return running.promise;
}

/** A newer release, or null; failures are thrown. Outside the shell: null. */
export async function checkForUpdate(): Promise<UpdateInfo | null> {
  if (!isDesktopShell()) return null;
  const updater = await import("../shell/updater");
  const found = await updater.check();
  if (!found) return null;
  return { version: found.version, notes: found.body ?? "", install };
}

/** The running program's version; "dev" outside the shell. */
export async function appVersion(): Promise<string> {
  if (!isDesktopShell()) return "dev";
  const app = await import("../shell/app");
  return app.getVersion();
}

let pending: UpdateInfo | null = null;

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The notice body: the first line of the notes, or the standard text. */
export function noticeBody(notes: string): string {
  const first = (notes.split("\n")[0] ?? "").trim();
  return first !== "" ? first : uiText.update.notifyBody;
}

/** Checks and announces; never throws. */
export async function checkSilently(notify: UpdateNotifier): Promise<void> {
  try {
    const update = await checkForUpdate();
    if (!update) return;
    pending = update;
    showSnackbar(uiText.update.available(update.version), {
      label: uiText.update.install,
      run: () => void installPending(),
    });
    let told: string | null = null;
    try {
      told = storage()?.getItem(UPDATE_NOTIFIED_STORAGE_KEY) ?? null;
    } catch {
      told = null;
    }
    if (told === update.version) return;
    await notify(uiText.update.notifyTitle(update.version), noticeBody(update.notes), {
      install: uiText.update.install,
      later: uiText.update.later,
    });
    try {
      storage()?.setItem(UPDATE_NOTIFIED_STORAGE_KEY, update.version);
    } catch {
      // The notice may come once more; nothing else depends on it.
    }
  } catch {
    // Silent by design: the next check tries again.
  }
}

/**
 * Installs the pending update (checking first when there is none), with
 * progress snackbars in steps of 20 %. A failure is shown to the person.
 */
export async function installPending(): Promise<void> {
  let update = pending;
  if (!update) update = await checkForUpdate().catch(() => null);
  if (!update) return;
  showSnackbar(uiText.update.installing(0));
  let shown = 0;
  try {
    await update.install((percent) => {
      if (percent - shown < PROGRESS_SNACKBAR_STEP) return;
      shown = percent;
      showSnackbar(uiText.update.installing(percent));
    });
  } catch (error) {
    console.error(error);
    // The host's text says why (a signature mismatch, a folder it cannot write).
    showSnackbar(uiText.update.installFailed(errorMessage(error)));
  }
}

/**
 * From the main window's store being ready: the silent checks and the
 * toast's install event. Answers the clean-up.
 */
export function startUpdateChecks(notify: UpdateNotifier): () => void {
  if (!isDesktopShell()) return () => undefined;
  const first = setTimeout(() => void checkSilently(notify), SILENT_CHECK_DELAY_MS);
  const every = setInterval(() => void checkSilently(notify), SILENT_CHECK_EVERY_MS);
  let unlisten: (() => void) | null = null;
  let stopped = false;
  void import("../shell/event")
    .then((events) => events.listen(UPDATE_INSTALL, () => void installPending()))
    .then((off) => {
      if (stopped) off();
      else unlisten = off;
    })
    .catch(() => undefined);
  return () => {
    stopped = true;
    clearTimeout(first);
    clearInterval(every);
    unlisten?.();
  };
}

/** For tests: forget the pending update and any install under way. */
export function resetUpdateState(): void {
  pending = null;
  running = null;
}
