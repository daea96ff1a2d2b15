// readSpreadsheet's worker under Node (worker threads), for the unit tests
// and the fuzz run.
import { Worker } from "node:worker_threads";
import type { ReaderWorker, StartWorker } from "../src/io/spreadsheet";

const ENTRY = new URL("./nodeWorkerEntry.mjs", import.meta.url);

export function nodeWorkers(quiet = false): StartWorker {
  return () => {
    const thread = new Worker(ENTRY, { workerData: { quiet } });
    // An idle worker kept for the next read must not keep the run alive.
    thread.unref();
    const worker: ReaderWorker = {
      onmessage: null,
      onerror: null,
      postMessage: (bytes) => thread.postMessage(bytes),
      terminate: () => void thread.terminate(),
    };
    thread.on("message", (data) => worker.onmessage?.({ data }));
    thread.on("error", (failure) => worker.onerror?.({ message: failure.message }));
    return worker;
  };
}
