// What the page asks of the desktop, as one interface. The desktop shell
// implements it over its IPC (desktopPlatform.ts); an ordinary browser gives
// the page's preview (browserPlatform.ts): neutral answers, browser
// behaviours, and refusals where nothing can stand in. The entry chooses one
// (bridge.ts); features reach it only through the bridge.
import type { DialogFilter } from "../shell/dialog";
import type { SqlColumns, SqlRow, SqlStatement, SqlValue } from "../shell/sql";
import type { DownloadEvent, UpdateMetadata } from "../shell/updater";
import type { WindowHandle } from "../shell/window";
import type { ToastPayload } from "./toastPayload";

export type { DialogFilter } from "../shell/dialog";
export type { SqlColumns, SqlRow, SqlStatement, SqlValue } from "../shell/sql";
export type { DownloadEvent, UpdateMetadata } from "../shell/updater";
export type { Monitor, PhysicalSize, WindowHandle } from "../shell/window";

/** A file the person picked: its name and, read when asked, its content. */
export interface PickedFile {
  readonly name: string;
  bytes(): Promise<Uint8Array>;
  /** The content as UTF-8 text. */
  text(): Promise<string>;
}

/** An open database as the repository uses it. */
export interface SqlDatabase {
  select(query: string, values?: readonly SqlValue[]): Promise<SqlRow[]>;
  /** The compact form of the same rows. */
  selectColumns(query: string, values?: readonly SqlValue[]): Promise<SqlColumns>;
  execute(query: string, values?: readonly SqlValue[]): Promise<unknown>;
  /** All statements in one transaction: all take effect or none. */
  executeBatch(statements: readonly SqlStatement[]): Promise<unknown>;
  close(): Promise<unknown>;
}

/** The SQL component: opens a database by its connection string. */
export interface SqlComponent {
  /**
   * Asks for the database to be loaded (created and migrated when needed).
   * The handle is there at once: statements sent on it before the load has
   * answered run after the load, in their order, and fail when it failed.
   */
  open(url: string): { readonly db: SqlDatabase; readonly loaded: Promise<unknown> };
  close(url: string): Promise<unknown>;
}

/** A reminder's desktop notification with done and snooze buttons. */
export interface ActionNotice {
  readonly title: string;
  readonly body: string;
  readonly eventId: string;
  readonly date: string;
  readonly doneLabel: string;
  readonly snoozeLabel: string;
}

export interface Updater {
  /** The newer release, or null. */
  check(): Promise<UpdateMetadata | null>;
  /** Downloads, verifies and installs; the host may end the process on success. */
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
  /** Starts the program again; this process ends and never answers. */
  relaunch(): Promise<never>;
}

export interface Platform {
  /** An application command of the host; answers null where there is none. */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T | null>;
  /** The window showing this page; null in a browser tab. */
  currentWindow(): Promise<WindowHandle | null>;
  /** The window has no frame of the system's: the page draws its minimise, maximise and close. */
  readonly framelessWindow: boolean;
  /** Lets elements marked data-drag-region move the window. */
  installDragRegions(doc: Document): void;

  /** Broadcasts to the pages of every window. */
  emit(event: string, payload?: unknown): Promise<void>;
  /** Answers the unsubscribe. */
  listen<T>(event: string, handler: (payload: T) => void): Promise<() => void>;

  /** The picked file, or null when cancelled. */
  pickFile(filters: readonly DialogFilter[]): Promise<PickedFile | null>;
  /** Answers where the text went (a path, or the name of a download), or null when cancelled. */
  saveFile(defaultName: string, text: string, filters: readonly DialogFilter[]): Promise<string | null>;
  /** Opens the file manager on the data folder with the database selected. */
  revealDataFolder(): Promise<void>;
  openUrl(url: string): Promise<void>;

  /** Null where the records live in the browser's storage (no database, so no backups). */
  readonly sql: SqlComponent | null;

  /** Queues a toast in the program's own toast window. */
  showToast(toast: ToastPayload): Promise<void>;
  notifyWithActions(notice: ActionNotice): Promise<void>;
  /** A plain notification; given up quietly when not permitted. */
  showNotification(title: string, body: string): Promise<void>;

  /** Answers the state in force after the change, which may differ from the wish. */
  setAutostart(on: boolean): Promise<boolean>;
  autostartEnabled(): Promise<boolean>;
  /** Registers the accelerator that toggles the main window ("" releases it): true, or the host's refusal. */
  registerGlobalShortcut(accelerator: string): Promise<true | string>;

  /** Null where no installed program can be updated (the browser's preview). */
  readonly updater: Updater | null;
  /** The running program's version. */
  appVersion(): Promise<string>;

  /** Asks the web process to give back what its pages no longer hold. */
  releaseMemory(): void;
}
