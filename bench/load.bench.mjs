// The start path of the real binary under Xvfb: document load to first
// paint, and page start to data store ready with 10,000 events and 200 notes
// and with 500 events, read from the real database inside the host. The
// store marks its ready point; the figures are that mark's time from the
// navigation's start.
import { readFileSync } from "node:fs";
import { register } from "node:module";
import { Program, descendants } from "../testkit/program.mjs";

// The store's own statements for the events' parts, from its source, so the
// figure below times what a start asks for.
register("../web/e2e/ts-hooks.mjs", import.meta.url);
const { eventPartStatements } = await import("../web/src/store/sqlRepository.ts");

const db = "sqlite:trelvik.db";
const ms = (x) => `${x.toFixed(0)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const ROUNDS = Number(process.env.BENCH_LOAD_ROUNDS ?? 5);

// TRELVIK_PEER_BINARY names another build: its starts are measured in
// the same run, navigations alternated, and printed beside.
const PEER = process.env.TRELVIK_PEER_BINARY;

// Fills the database the way the page writes it: multi-row statements in one batch.
async function fill(s, events, notes) {
  const now = "2026-12-15T10:00:00.000Z";
  const batch = [];
  let rows = [];
  const flush = (table, columns) => {
    if (!rows.length) return;
    const per = columns.length;
    const tuples = rows.map((_, i) => `(${columns.map((__, j) => `$${i * per + j + 1}`).join(",")})`);
    batch.push({
      query: `INSERT INTO ${table} (${columns.join(",")}) VALUES ${tuples.join(",")}`,
      values: rows.flat(),
    });
    rows = [];
  };
  const scheduleCols = ["id", "name", "color", "created_at"];
  for (let i = 0; i < 10; i++) rows.push([`bench-s${i}`, `Bench ${i}`, "#3E63DD", now]);
  flush("schedules", scheduleCols);
  const eventCols = ["id", "schedule_id", "title", "start", "end", "recurrence", "tags", "created_at", "updated_at"];
  for (let i = 0; i < events; i++) {
    const day = String(1 + (i % 28)).padStart(2, "0");
    const rec =
      i % 3 === 0
        ? '{"kind":"weekly","days":[1,3],"interval":1}'
        : i % 3 === 1
          ? '{"kind":"daily","interval":2}'
          : '{"kind":"none"}';
    rows.push([
      `bench-e${i}`,
      `bench-s${i % 10}`,
      `Событие ${i}`,
      `2026-12-${day}T09:00`,
      `2026-12-${day}T10:30`,
      rec,
      '["bench"]',
      now,
      now,
    ]);
    if (rows.length === 60) flush("events", eventCols);
  }
  flush("events", eventCols);
  const noteCols = ["id", "title", "content", "created_at", "updated_at"];
  for (let i = 0; i < notes; i++)
    rows.push([
      `bench-n${i}`,
      `Note ${i}`,
      JSON.stringify({
        type: "doc",
        content: [{ type: "paragraph", content: [{ type: "text", text: "x".repeat(500) }] }],
      }),
      now,
      now,
    ]);
  flush("notes", noteCols);
  // WebDriver carries script arguments in one message: send the batch in parts.
  for (let i = 0; i < batch.length; i += 20) {
    const filled = await s.invoke("plugin:sql|execute", { db, batch: batch.slice(i, i + 20) });
    if (filled.err) throw new Error(filled.err);
  }
}

// A build without the mark is read by polling, an upper bound.
const readyMark = () => `const m = performance.getEntriesByName('data-store-ready');
  if (m.length) return m[0].startTime;
  const d = window.__TRELVIK_DATA__;
  return d && d.getState().ready ? performance.now() : null;`;
const paintMark = () => "const p = performance.getEntriesByType('paint'); return p.length ? p[0].startTime : null";
// The main window marks its first screen's drawing (a build without the mark answers nothing).
const screenMark = () =>
  "const m = performance.getEntriesByName('first-screen'); return m.length ? m[0].startTime : null";

// CPU time of the web processes, in ms: on a shared machine the wall-clock
// figures move with the load, this much less.
function webProcessCpu(s) {
  let ticks = 0;
  for (const pid of descendants(s.driver.pid)) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(f[11]) + Number(f[12]);
    } catch {}
  }
  return ticks * 10; // USER_HZ is 100
}

/** The marks of the document the session shows now: the store ready, then the first paint. */
async function readMarks(s, r) {
  r.ready.push(await s.waitFor(() => s.execute(readyMark()), { timeout: 30000, interval: 50 }));
  r.paint.push(await s.waitFor(() => s.execute(paintMark()), { timeout: 30000, interval: 50 }));
}

async function start(s, r) {
  const before = webProcessCpu(s);
  await s.navigate("trelvik://localhost/index.html");
  await readMarks(s, r);
  r.cpu.push(webProcessCpu(s) - before);
  if (s.marksScreen !== false) {
    try {
      r.screen.push(
        await s.waitFor(() => s.execute(screenMark()), { timeout: s.marksScreen ? 30000 : 5000, interval: 50 }),
      );
      s.marksScreen = true;
    } catch (e) {
      if (s.marksScreen) throw e;
      s.marksScreen = false;
    }
  }
}

// The program started afresh on the same data (a new host and web process, the
// system's file cache warm): the first document's marks, with no page cache to
// draw on as a navigation in a running process has.
async function freshStart(binary, env, r) {
  const s = await Program.start({ env, binary, ready: "data" });
  await readMarks(s, r);
  await s.stop();
}

async function freshStarts(...runs) {
  const out = runs.map(() => ({ ready: [], paint: [] }));
  for (let i = 0; i < ROUNDS; i++)
    for (let k = 0; k < runs.length; k++) await freshStart(runs[k].binary, runs[k].env, out[k]);
  return out.map((r) => ({ ready: median(r.ready), paint: median(r.paint) }));
}

/** Medians of ROUNDS starts of each session, the sessions' starts alternated. */
async function starts(...sessions) {
  const runs = sessions.map(() => ({ ready: [], paint: [], screen: [], cpu: [] }));
  for (let i = 0; i < ROUNDS; i++) for (let k = 0; k < sessions.length; k++) await start(sessions[k], runs[k]);
  return runs.map((r) => Object.fromEntries(Object.entries(r).map(([k, v]) => [k, v.length ? median(v) : -1])));
}

// The largest single cost of the load: the events' answers, timed in the
// page. The store asks for the events in parts by rowid all at once; the
// figure is the time to the last part's value.
async function eventsAnswer(s) {
  return s.executeAsync(
    `const done = arguments[arguments.length - 1];
     const parts = arguments[0];
     const ipc = window.__TRELVIK_IPC__;
     (async () => {
       const runs = [];
       let size = 0;
       for (let i = 0; i < 5; i++) {
         const t = performance.now();
         const answers = await Promise.all(parts.map((part) => ipc.invoke("plugin:sql|select", { db: "sqlite:trelvik.db", ...part, form: "columns" })));
         runs.push(performance.now() - t);
         size = answers.reduce((n, a) => n + JSON.stringify(a).length, 0);
       }
       runs.sort((a, b) => a - b);
       done({ median: runs[2], mb: size / 1048576 });
     })().catch((e) => done({ error: String(e) }));`,
    [eventPartStatements()],
  );
}

for (const [events, notes, goal] of [
  [500, 0, 150],
  [10000, 200, 400],
]) {
  const s = await Program.start({ ready: "data" });
  await fill(s, events, notes);
  const peer = PEER ? await Program.start({ binary: PEER, ready: "data" }) : null;
  if (peer) await fill(peer, events, notes);
  const [r, p] = await starts(s, ...(peer ? [peer] : []));
  const count = await s.execute("return window.__TRELVIK_DATA__.getState().events.length");
  console.log(
    `page start to data store ready with ${count} events and ${notes} notes (median of ${ROUNDS}): ${ms(r.ready)}  goal: at most ${goal} ms${p ? `  (peer build: ${ms(p.ready)})` : ""}`,
  );
  console.log(
    `  web process CPU per start, to the data and the first paint (median of ${ROUNDS}): ${ms(r.cpu)}  goal: -`,
  );
  if (events === 10000) {
    const a = await eventsAnswer(s);
    if (a.error) throw new Error(a.error);
    if (p) console.log(`  peer build: web process CPU per start ${ms(p.cpu)}`);
    console.log(
      `  of which the events' answers (${a.mb.toFixed(1)} MB compact, ${eventPartStatements().length} parts asked at once), page to the last value (median of 5): ${ms(a.median)}  goal: -`,
    );
  } else {
    // The first paint with text: the window's frame (title bar, sidebar) in its own font.
    const beside = (x) => (p ? `  (peer build: ${ms(p[x])})` : "");
    console.log(
      `document load to first paint, warm (median of ${ROUNDS}): ${ms(r.paint)}  goal: at most 250 ms${beside("paint")}`,
    );
    if (r.screen >= 0)
      console.log(
        `  document load to the first screen drawn (median of ${ROUNDS}): ${ms(r.screen)}  goal: -${p && p.screen >= 0 ? beside("screen") : ""}`,
      );
    if (p) console.log(`  peer build: web process CPU per start ${ms(p.cpu)}`);
  }
  await s.stop();
  if (peer) await peer.stop();
  if (events === 500) {
    const [f, fp] = await freshStarts(
      { binary: undefined, env: s.env },
      ...(peer ? [{ binary: PEER, env: peer.env }] : []),
    );
    const beside = (x) => (fp ? `  (peer build: ${ms(fp[x])})` : "");
    console.log(
      `program started afresh, document load to first paint (median of ${ROUNDS}): ${ms(f.paint)}  goal: -${beside("paint")}`,
    );
    console.log(`  and to data store ready with ${count} events: ${ms(f.ready)}  goal: -${beside("ready")}`);
  }
}
