// The reading worker under Node's worker threads, for the unit tests and the
// fuzz run: the page's worker script as it stands, with the few parts of a
// Web Worker's scope it uses.
import { register } from "node:module";
import { parentPort, workerData } from "node:worker_threads";

register("../e2e/ts-hooks.mjs", import.meta.url);
// The library reports odd records on the console; a fuzz run makes millions.
if (workerData?.quiet) for (const level of ["log", "info", "warn", "error", "debug"]) console[level] = () => undefined;
globalThis.self = globalThis;
globalThis.postMessage = (answer) => parentPort.postMessage(answer);
Object.defineProperty(globalThis, "onmessage", {
  set(handler) {
    parentPort.removeAllListeners("message");
    if (handler) parentPort.on("message", (data) => handler({ data }));
  },
});
await import("../src/io/spreadsheet.worker.ts");
