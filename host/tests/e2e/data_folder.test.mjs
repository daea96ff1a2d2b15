// The data folder's modes on the real binary: the person's schedules, notes
// and summaries are readable by them alone, after a first start and after a
// start over a folder an earlier version left open to every local user.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, lstatSync, readdirSync } from "node:fs";
import { join, relative } from "node:path";
import { freshEnv, programs } from "../../../testkit/program.mjs";
import { waitUntil } from "../../../testkit/x11.mjs";

const apps = programs();
after(() => apps.stopAll());

const pad = (n) => String(n).padStart(2, "0");
const localDate = (d = new Date()) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** Every folder and file under `dir` (links left out): "0700 backups/" for a folder, "0600 trelvik.db" for a file. */
function modes(dir) {
  const out = [];
  const walk = (p) => {
    const st = lstatSync(p);
    if (st.isSymbolicLink()) return;
    const name = (relative(dir, p) || ".") + (st.isDirectory() ? "/" : "");
    out.push(`${(st.mode & 0o7777).toString(8).padStart(4, "0")} ${name}`);
    if (st.isDirectory()) for (const e of readdirSync(p).sort()) walk(join(p, e));
  };
  walk(dir);
  return out;
}

/** The entries whose mode is not 0700 for a folder and 0600 for a file. */
const openToOthers = (list) => list.filter((l) => l !== (l.endsWith("/") ? "0700 " : "0600 ") + l.slice(5));

/** A first start that has written the database, its log, the day's backup and the page's storage. */
async function firstStart() {
  const { env } = freshEnv();
  const data = join(env.XDG_DATA_HOME, "ru.qorv.trelvik");
  const s = await apps.start({ env, ready: "data" });
  await s.execute("localStorage.setItem('trelvik.e2e', 'x')");
  await waitUntil(() => existsSync(join(data, "backups", `trelvik-${localDate()}.json`)), 15000, "today's backup");
  await waitUntil(() => existsSync(join(data, "trelvik.db-wal")), 15000, "the database's log");
  return { env, data, s };
}

test("a first start makes the data folder 0700 and its files 0600, WebKit's storage too, while it runs", async (t) => {
  const { data, s } = await firstStart();
  // Read while the program runs, once WebKit has put the page's storage on disk.
  const list = await waitUntil(
    () => {
      const now = modes(data);
      return now.some((l) => l.includes(" webview/") && !l.endsWith("/")) && now;
    },
    15000,
    "WebKit's storage on disk",
  );
  t.diagnostic(`during a first run:\n${list.join("\n")}`);
  await s.stop();
  for (const name of [
    "./",
    "trelvik.db",
    "trelvik.db-wal",
    "backups/",
    `backups/trelvik-${localDate()}.json`,
    "webview/",
  ])
    assert.ok(
      list.some((l) => l.endsWith(` ${name}`)),
      name,
    );
  assert.deepEqual(openToOthers(list), [], list.join("\n"));
});

test("a start over a folder left open to everyone mends its modes", async (t) => {
  const first = await firstStart();
  await first.s.stop();
  // What an earlier version left: folders 0755, files 0644.
  for (const line of modes(first.data)) {
    chmodSync(join(first.data, line.slice(5)), line.endsWith("/") ? 0o755 : 0o644);
  }
  t.diagnostic(`before the start:\n${modes(first.data).join("\n")}`);
  const s = await apps.start({ env: first.env, ready: "data" });
  const list = modes(first.data);
  t.diagnostic(`after the start:\n${list.join("\n")}`);
  await s.stop();
  assert.ok(list.length > 5, list.join("\n"));
  assert.deepEqual(openToOthers(list), [], list.join("\n"));
});
