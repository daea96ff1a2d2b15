// Checking for, announcing and installing a signed release. The host's
// updater component fetches the manifest, compares versions, downloads and
// verifies the package; the page decides when and tells the person.
import { uiText } from "../i18n/language";
import { listenEvent, updater, UPDATE_INSTALL, type Updater } from "../platform/bridge";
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
  /** The package manager owns the program: it updates it, not this page. */
  readonly packageManaged: boolean;
  /** Downloads, verifies and installs, then the program restarts. */
  install(onProgress?: ProgressCallback): Promise<void>;
}

export interface NoticeLabels {
  readonly install: string;
  readonly later: string;
}

/** The once-per-version notice (the page notification block's update notice); without labels, no buttons. */
export type UpdateNotifier = (title: string, body: string, labels: NoticeLabels | null) => Promise<unknown>;

/** Whole percent, never above 100 (a server may send more than it announced). */
export function progressPercent(received: number, total: number): number {
  return Math.min(100, Math.round((received / total) * 100));
}

// One install per page: a second request joins the one under way and gets
// its progress reports too.
let running: { promise: Promise<void>; listeners: Set<ProgressCallback> } | null = null;

async function runInstall(component: Updater, report: (percent: number) => void): Promise<void> {
  let total = 0;
  let received = 0;
  await component.downloadAndInstall((event) => {
    if (event.event === "Started") total = event.data.contentLength ?? 0;
    else if (event.event === "Progress") {
      received += event.data.chunkLength;
      if (total !== 0) report(progressPercent(received, total));
    }
  });
  // The component restarts the program itself; should its call come back, restart from here.
  await component.relaunch();
}

function install(component: Updater, onProgress?: ProgressCallback): Promise<void> {
  if (running === null) {
    const listeners = new Set<ProgressCallback>();
    const promise = runInstall(component, (p) => listeners.forEach((fn) => fn(p))).finally(() => {
      running = null;
    });
    running = { promise, listeners };
  }
  if (onProgress) running.listeners.add(onProgress);
  return running.promise;
}

/** A newer release, or null; failures are thrown. Outside the shell: null. */
export async function checkForUpdate(): Promise<UpdateInfo | null> {
  const component = updater();
  if (component === null) return null;
  const found = await component.check();
  if (!found) return null;
  return {
    version: found.version,
    notes: found.body ?? "",
    packageManaged: found.packageManaged,
    install: (onProgress) => install(component, onProgress),
  };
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
    if (update.packageManaged) showSnackbar(uiText.update.availablePackaged(update.version));
    else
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
    if (update.packageManaged)
      await notify(uiText.update.notifyTitle(update.version), uiText.update.packagedBody, null);
    else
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
  if (update.packageManaged) {
    showSnackbar(uiText.update.availablePackaged(update.version));
    return;
  }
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
  if (updater() === null) return () => undefined;
  const first = setTimeout(() => void checkSilently(notify), SILENT_CHECK_DELAY_MS);
  const every = setInterval(() => void checkSilently(notify), SILENT_CHECK_EVERY_MS);
  let unlisten: (() => void) | null = null;
  let stopped = false;
  void listenEvent(UPDATE_INSTALL, () => void installPending())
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
