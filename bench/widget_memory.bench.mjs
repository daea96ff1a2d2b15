// What the mini widget's window adds to the running program: PSS of the whole
// process tree (host and WebKit processes) with the main window open, then
// with the widget shown as well. Goal: at most 60 MB more.
//   xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/widget_memory.bench.mjs
// BENCH_EVENTS (default 10,000; 0 keeps the first start's sample) events are
// added first, spread over the month around today, a third of them weekly
// and a third daily series; the page then starts afresh on them.
import { Program } from "../testkit/program.mjs";
import { readFileSync } from "node:fs";
import { pssKiB, treePss } from "./processTree.mjs";
import { eventDraft } from "../testkit/records.mjs";

const EVENTS = Number(process.env.BENCH_EVENTS ?? 10000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// WebKit gives memory back on a poll of its own (every 30 s): one reading
// lands anywhere in that cycle, so each figure is the median of readings over
// more than one cycle.
const READINGS = 10;
const READING_GAP_MS = 4000;
async function steady(s) {
  await sleep(3000);
  const seen = [];
  for (let i = 0; i < READINGS; i++) {
    if (i > 0) await sleep(READING_GAP_MS);
    seen.push(treePss(s.driver.pid));
  }
  const sorted = [...seen].sort((a, b) => a.kib - b.kib);
  return sorted[Math.floor(sorted.length / 2)];
}

async function addEvents(s, count) {
  await s.cmd("POST", "/timeouts", { script: 300000 });
  const added = await s.executeAsync(
    `const [count, done] = arguments;
     const store = window.__TRELVIK_DATA__.getState();
     const day = (n) => { const d = new Date(); d.setDate(d.getDate() + n);
       return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0"); };
     (async () => {
       const { id } = await store.addSchedule({ name: "Bench" });
       const drafts = Array.from({ length: count }, (_, i) => {
         const d = day((i % 31) - 15);
         const recurrence = i % 3 === 0 ? { kind: "weekly", days: [i % 7], interval: 1 } : i % 3 === 1 ? { kind: "daily", interval: 1 + (i % 4) } : { kind: "none" };
         return (${eventDraft})({ scheduleId: id, title: "Event " + i, start: d + "T09:00", end: d + "T10:30", recurrence });
       });
       return store.importEvents(drafts);
     })().then(done, (e) => done(String(e)));`,
    [count],
  );
  if (added !== count) throw new Error(`import answered ${added}`);
  await s.navigate("trelvik://localhost/index.html");
  await s.dataReady({ timeout: 60000 });
}
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

const s = await Program.start({ ready: "shown", timeout: 60000 });
try {
  if (EVENTS > 0) await addEvents(s, EVENTS);
  const loaded = await s.execute("return window.__TRELVIK_DATA__.getState().events.length");
  const before = await steady(s);

  const main = await s.cmd("GET", "/window");
  const shown = await s.invoke("toggle_widget");
  if (shown.err) throw new Error(shown.err);
  await s.waitFor(async () => (await s.invoke("plugin:window|is_visible", { label: "widget" })).ok === true, {
    timeout: 30000,
  });
  // Found by its page: the morning digest may have opened the toast window already.
  const widget = await s.handleOfPage("#widget");
  await s.switchTo(widget);
  await s.waitFor(() => s.execute("return document.querySelector('[data-widget-card]') !== null"), { timeout: 30000 });
  const held = await s.execute("return window.__TRELVIK_DATA__.getState().events.length");
  await s.switchTo(main);
  const after = await steady(s);
  const added = after.kib - before.kib;
  const name = (p) => readFileSync(`/proc/${p}/comm`, "utf8").trim();
  const each = after.pids.map((p) => `${name(p)} ${mib(pssKiB(p))}`).join(", ");
  console.log(
    `widget window, ${loaded} events (the widget holds ${held}): main window alone ${mib(before.kib)} PSS (${before.pids.length} processes), with the widget ${mib(after.kib)} ` +
      `(${after.pids.length} processes: ${each}); the widget adds ${(added / 1024).toFixed(1)} MiB (${((added * 1024) / 1e6).toFixed(1)} MB); goal at most 60 MB`,
  );
} finally {
  await s.stop();
}
