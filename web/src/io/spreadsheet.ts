// The first sheet of an .xlsx or .xls workbook as a table of texts. The
// spreadsheet library is large, so it is loaded on the first import only, in
// a worker of its own: on some damaged files the library never returns, and
// only a worker can be ended after a time limit.
import { uiText } from "../i18n/language";
import type { SpreadsheetAnswer, SpreadsheetResult } from "./spreadsheetRead";

export type { SpreadsheetResult } from "./spreadsheetRead";

/** Long enough for a workbook of tens of thousands of rows on a slow machine. */
export const SPREADSHEET_TIME_LIMIT_MS = 20_000;
/** An idle worker is kept this long for the next file, then ended. */
const IDLE_MS = 30_000;
/** How long the worker may take to load the library before it says it is ready. */
export const SPREADSHEET_LOAD_LIMIT_MS = 120_000;

/** The part of a Web Worker used here; tests hand in one of their own. */
export interface ReaderWorker {
  onmessage: ((event: { data: SpreadsheetAnswer | { readonly ready: true } }) => void) | null;
  onerror: ((event: { message?: string }) => void) | null;
  postMessage(bytes: Uint8Array): void;
  terminate(): void;
}

export type StartWorker = () => ReaderWorker;

const startWebWorker: StartWorker = () =>
  new Worker(new URL("./spreadsheet.worker.ts", import.meta.url), { type: "module" }) as unknown as ReaderWorker;

export interface ReadOptions {
  readonly timeLimitMs?: number;
  readonly startWorker?: StartWorker;
}

let idle: { worker: ReaderWorker; start: StartWorker; timer: ReturnType<typeof setTimeout> } | null = null;

/** A kept worker has loaded the library already; a new one says so first. */
function takeWorker(start: StartWorker): { worker: ReaderWorker; ready: boolean } {
  if (idle !== null && idle.start === start) {
    const { worker, timer } = idle;
    clearTimeout(timer);
    idle = null;
    return { worker, ready: true };
  }
  return { worker: start(), ready: false };
}

function keepWorker(worker: ReaderWorker, start: StartWorker): void {
  if (idle !== null) {
    worker.terminate();
    return;
  }
  const timer = setTimeout(() => {
    if (idle?.worker !== worker) return;
    idle = null;
    worker.terminate();
  }, IDLE_MS);
  idle = { worker, start, timer };
}

/**
 * The first sheet of a workbook. Rejects with the library's reason for a file
 * it cannot read, and with a text of the catalogue when the read takes longer
 * than the time limit (the worker is ended then).
 */
export function readSpreadsheet(bytes: Uint8Array, options: ReadOptions = {}): Promise<SpreadsheetResult> {
  const start = options.startWorker ?? startWebWorker;
  const limit = options.timeLimitMs ?? SPREADSHEET_TIME_LIMIT_MS;
  return new Promise((resolve, reject) => {
    let worker: ReaderWorker;
    let ready: boolean;
    try {
      ({ worker, ready } = takeWorker(start));
    } catch (failure) {
      reject(failure instanceof Error ? failure : new Error(String(failure)));
      return;
    }
    let timer: ReturnType<typeof setTimeout>;
    const finish = (reusable: boolean): void => {
      clearTimeout(timer);
      worker.onmessage = null;
      worker.onerror = null;
      if (reusable) keepWorker(worker, start);
      else worker.terminate();
    };
    const startClock = (ms: number): void => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        finish(false);
        reject(new Error(uiText.io.readTooLong));
      }, ms);
    };
    // The read's own limit counts from the moment the library is loaded.
    startClock(ready ? limit : Math.max(limit, SPREADSHEET_LOAD_LIMIT_MS));
    worker.onmessage = ({ data }) => {
      if ("ready" in data) {
        startClock(limit);
        return;
      }
      finish(true);
      if ("result" in data) resolve(data.result);
      else reject(new Error(data.failure));
    };
    // The worker's script failed to load or threw outside a read.
    worker.onerror = (event) => {
      finish(false);
      reject(new Error(event.message || "the spreadsheet reader stopped"));
    };
    worker.postMessage(bytes);
  });
}
