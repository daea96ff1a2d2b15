// Initial load of a large data set from the real database inside the host:
// page start to data store ready, with 10,000 events and 200 notes.
import { Session, freshEnv } from "../host/tests/e2e/webdriver.mjs";

const db = "sqlite:trelvik.db";
const s = await Session.start({ env: freshEnv().env });
const ready = () => s.execute("return !!window.__TRELVIK_DATA__ && window.__TRELVIK_DATA__.getState().ready");
await s.waitFor(ready, { timeout: 30000 });

// Fill the database the way the page writes it: multi-row statements in one batch.
const now = "2026-12-15T10:00:00.000Z";
const batch = [];
let rows = [];
const flush = (table, columns) => {
  if (!rows.length) return;
  const per = columns.length;
  const tuples = rows.map((_, i) => `(${columns.map((__, j) => `$${i * per + j + 1}`).join(",")})`);
  batch.push({ query: `INSERT INTO ${table} (${columns.join(",")}) VALUES ${tuples.join(",")}`, values: rows.flat() });
  rows = [];
};
const scheduleCols = ["id", "name", "color", "created_at"];
for (let i = 0; i < 10; i++) rows.push([`bench-s${i}`, `Bench ${i}`, "#3E63DD", now]);
flush("schedules", scheduleCols);
const eventCols = ["id", "schedule_id", "title", "start", "end", "recurrence", "tags", "created_at", "updated_at"];
const EVENTS = Number(process.env.BENCH_EVENTS ?? 10000);
for (let i = 0; i < EVENTS; i++) {
  const day = String(1 + (i % 28)).padStart(2, "0");
  const rec = i % 3 === 0 ? '{"kind":"weekly","days":[1,3],"interval":1}' : i % 3 === 1 ? '{"kind":"daily","interval":2}' : '{"kind":"none"}';
  rows.push([`bench-e${i}`, `bench-s${i % 10}`, `Event ${i}`, `2026-12-${day}T09:00`, `2026-12-${day}T10:30`, rec, '["bench"]', now, now]);
  if (rows.length === 60) flush("events", eventCols);
}
flush("events", eventCols);
const noteCols = ["id", "title", "content", "created_at", "updated_at"];
for (let i = 0; i < 200; i++) rows.push([`bench-n${i}`, `Note ${i}`, JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "x".repeat(500) }] }] }), now, now]);
flush("notes", noteCols);
// WebDriver carries script arguments in one message: send the batch in parts.
for (let i = 0; i < batch.length; i += 20) {
  const filled = await s.invoke("plugin:sql|execute", { db, batch: batch.slice(i, i + 20) });
  if (filled.err) throw new Error(filled.err);
}

const runs = [];
for (let i = 0; i < 5; i++) {
  await s.navigate("trelvik://localhost/index.html");
  await s.waitFor(ready, { timeout: 30000, interval: 250 });
  // performance.now() is measured from the navigation's start.
  runs.push(await s.execute("return performance.now()"));
}
runs.sort((a, b) => a - b);
const events = await s.execute("return window.__TRELVIK_DATA__.getState().events.length");
console.log(`page start to data store ready with ${events} events and 200 notes (median of 5, an upper bound: polled every 250 ms): ${runs[2].toFixed(0)} ms`);
await s.stop();
