// Bulk data on the real binary under Xvfb: 10 MB through the IPC path both
// ways, a 10 MB SQL answer, and a 10 MB file read through the file access,
// each timed in the page from the call to the value in hand.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Program, appPids, freshEnv } from "../testkit/program.mjs";
import { ownDisplay, pickInChooser } from "../testkit/x11.mjs";
import { cpuMs, echoRoundTrip, faults } from "./ipcEcho.mjs";

const MB = 1024 * 1024;
const ms = (x) => `${x.toFixed(1)} ms`;
const fresh = freshEnv();
// A display of its own: the file dialog is driven by typed keys.
const display = await ownDisplay(fresh.env, { wm: false });
const s = await Program.start({ env: display.env, ready: "ipc" });
// The web extension carries long texts when it is loaded (beside the binary).
console.log(`long texts go by: ${await s.execute("return window.__TRELVIK_IPC__.longTexts")}`);

// The host and its web processes, whose CPU time is printed per call.
const [hostPid] = appPids(fresh.root);
const programPids = [hostPid, ...appPids(fresh.root, "WebKitWebProcess")];
// CPU time and page faults per call, from figures read before the calls.
const webPids = programPids.slice(1);
const usage = () => ({
  host: cpuMs([hostPid]),
  web: cpuMs(webPids),
  hostFaults: faults([hostPid]),
  webFaults: faults(webPids),
});
const cpuPerCall = (before, calls) => {
  const now = usage();
  const per = (k) => ((now[k] - before[k]) / calls).toFixed(0);
  return `CPU per call: host ${per("host")} ms, web process ${per("web")} ms; page faults per call: host ${per("hostFaults")}, web process ${per("webFaults")}`;
};

// Median of five calls of `cmd` made in the page, with what the last answer held.
async function timed(label, goal, cmd, args) {
  const before = usage();
  const r = await s.executeAsync(
    `const done = arguments[arguments.length - 1];
     const [cmd, args] = arguments;
     const ipc = window.__TRELVIK_IPC__;
     (async () => {
       const runs = [];
       let answer;
       for (let i = 0; i < 5; i++) {
         const t = performance.now();
         answer = await ipc.invoke(cmd, args);
         runs.push(performance.now() - t);
       }
       runs.sort((a, b) => a - b);
       const tail = (x) => typeof x === "string" ? x.length + " characters, ends " + x.slice(-4)
         : x instanceof ArrayBuffer ? x.byteLength + " bytes as an array buffer"
         : Array.isArray(x) ? x.length + " items" + (typeof x[0] === "number" ? " (bytes as numbers)" : "") : typeof x;
       done({ median: runs[2], check: tail(answer), short: typeof answer === "string" && answer.length < 1000 ? answer : null });
     })().catch((e) => done({ error: String(e) }));`,
    [cmd, args],
  );
  if (r.error) throw new Error(`${label}: ${r.error}`);
  console.log(`${label} (median of 5): ${ms(r.median)}  goal: ${goal}  [${r.check}; ${cpuPerCall(before, 5)}]`);
  return r.short;
}

// 1. Round trip: a 10 MB text to the host and back as an event.
for (const mb of [1, 10]) {
  const before = usage();
  const r = await echoRoundTrip(s, mb);
  console.log(
    `IPC round trip, ${mb} MB text to the host and back to the page as an event (median of 5): ${ms(r.median)}  goal: ${mb === 10 ? "at most 250 ms" : "-"}  [intact: ${r.intact}; ${cpuPerCall(before, 5)}]`,
  );
}

// 2. A 10 MB SQL answer: 10,000 rows of about 1 KB.
const db = "sqlite:trelvik.db";
await s.invoke("plugin:sql|load", { db });
await timed("10 MB SQL answer reaches the page (10,000 rows of 1 KB)", "at most 150 ms", "plugin:sql|select", {
  db,
  query:
    "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 10000) SELECT i, hex(zeroblob(524)) AS t FROM r",
  values: [],
});

// 3. A 10 MB file read through the file access, as bytes and as text.
const dir = join(fresh.root, "files");
mkdirSync(dir, { recursive: true });
const file = join(dir, "big.txt");
writeFileSync(file, "y".repeat(10 * MB - 12) + "ёжик");
const picking = s.executeAsync(
  `const done = arguments[arguments.length - 1];
   window.__TRELVIK_IPC__.invoke("plugin:dialog|open", { options: { title: "Pick the file", multiple: false, directory: false } }).then(done, (e) => done({ error: String(e) }));`,
);
await pickInChooser("Pick the file", file, display.env, hostPid);
const picked = await picking;
if (picked !== file) throw new Error(`the dialog answered ${JSON.stringify(picked)}`);
await timed("10 MB file read through the file access, as bytes", "at most 150 ms", "plugin:fs|read_file", {
  path: file,
});
await timed("10 MB file read through the file access, as text", "at most 150 ms", "plugin:fs|read_text_file", {
  path: file,
});

// 4. A large request body: the backup the page writes, and reading it back.
const content = JSON.stringify({ text: "z".repeat(10 * MB - 20) + "ёжик" });
const written = await timed("write_backup with a 10 MB body, page to answer", "-", "write_backup", {
  date: "2026-12-15",
  content,
});
const name = written.split("/").pop();
await timed("read_backup of a 10 MB backup, page to answer", "-", "read_backup", { name });

await s.stop();
display.stop();
