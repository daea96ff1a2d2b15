// The page's data on the real binary: the first start creates the database
// with the sample in it, a second start does not seed again, and an edit in
// one window reaches the others as the data-changed broadcast.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import net from "node:net";
import { Program, freshEnv } from "../../../testkit/program.mjs";

const { env } = freshEnv();
const dbFile = join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "trelvik.db");
let s;
let edited; // {id, oldTitle, createdAt, updatedAt} of the event renamed below

// A start while the previous process still holds the single-instance socket
// would only hand over to it, so the restart waits for the socket to go quiet.
function instanceListening() {
  return new Promise((resolve) => {
    const c = net.connect(join(env.XDG_RUNTIME_DIR, "ru.qorv.trelvik.sock"));
    c.on("connect", () => (c.destroy(), resolve(true)));
    c.on("error", () => resolve(false));
  });
}

async function select(query) {
  const r = await s.invoke("plugin:sql|select", { db: "sqlite:trelvik.db", query, values: [] });
  assert.ok("ok" in r, JSON.stringify(r));
  return r.ok;
}

before(async () => (s = await Program.start({ env, ready: "data" })));
after(async () => s && (await s.stop()));

test("the first start creates trelvik.db in the data folder and seeds the sample", async () => {
  assert.ok(existsSync(dbFile), dbFile);
  assert.equal(await s.execute("return window.__TRELVIK_DATA__.getState().error"), null);
  const schedules = await select("SELECT name, color, icon, visible, position FROM schedules");
  assert.deepEqual(schedules, [{ name: "Обучение", color: "#8E4EC6", icon: "🎓", visible: 1, position: 0 }]);
  const events = await select(
    "SELECT title, start, end, all_day, recurrence, tags, remind_min, source_key FROM events ORDER BY start",
  );
  assert.equal(events.length, 13);
  const course = events.find((e) => e.title === "Курс «Продукт изнутри»");
  assert.match(course.recurrence, /^\{"kind":"weekly","days":\[1,3\],"interval":1,"until":"\d{4}-\d{2}-\d{2}"\}$/);
  assert.equal(course.tags, '["курс"]');
  assert.equal(course.remind_min, null);
  assert.equal(course.source_key, null);
  const selfStudy = events.find((e) => e.title === "День самоподготовки");
  assert.equal(selfStudy.all_day, 1);
  assert.match(selfStudy.end, /T23:59$/);
  const links = await select("SELECT title, position FROM links ORDER BY position");
  assert.deepEqual(
    links.map((l) => l.title),
    ["Учебный портал (LMS)", "База знаний", "Чат группы"],
  );
  const settings = await select("SELECT key, value FROM settings");
  assert.equal(settings.length, 22);
  assert.deepEqual(
    settings.find((r) => r.key === "globalShortcut"),
    { key: "globalShortcut", value: '"Ctrl+Alt+S"' },
  );
  assert.equal(await s.execute("return localStorage.getItem('trelvik.seeded')"), "1");
  // What the store shows is what the database holds.
  assert.equal(await s.execute("return window.__TRELVIK_DATA__.getState().events.length"), 13);
});

test("an edit in the main window is stored and broadcast to the other windows", async () => {
  const other = await s.openListeningWindow("trelvik://data-changed");
  assert.equal(other.label, "widget");
  const saved = await s.executeAsync(`const done = arguments[0];
    const store = window.__TRELVIK_DATA__.getState();
    const event = store.events[0];
    store.saveEvent({ ...event, title: "Переименовано" }, event.id)
      .then((e) => done({ id: e.id, oldTitle: event.title, createdAt: e.createdAt, updatedAt: e.updatedAt }));`);
  edited = saved;
  assert.deepEqual(await other.received(), [{ event: "trelvik://data-changed", payload: null }]);

  // The upsert kept the row's creation time and took the new update time.
  const [row] = await select(`SELECT title, created_at, updated_at FROM events WHERE id = '${saved.id}'`);
  assert.deepEqual(row, { title: "Переименовано", created_at: saved.createdAt, updated_at: saved.updatedAt });
});

test("undo writes the earlier record back", async () => {
  const title = await s.executeAsync(
    `const [id, done] = arguments;
     const d = window.__TRELVIK_DATA__;
     d.getState().undo().then(() => done(d.getState().events.find((e) => e.id === id).title));`,
    [edited.id],
  );
  assert.equal(title, edited.oldTitle);
  assert.deepEqual(await select(`SELECT title FROM events WHERE id = '${edited.id}'`), [{ title: edited.oldTitle }]);
});

test("a second start loads what is stored and seeds nothing more", async () => {
  await s.executeAsync(`const done = arguments[0];
    const store = window.__TRELVIK_DATA__.getState();
    store.deleteSchedule(store.schedules[0].id).then(done);`);
  assert.deepEqual(await select("SELECT count(*) AS n FROM events"), [{ n: 0 }]);
  await s.stop();
  await s.waitFor(async () => !(await instanceListening()), { timeout: 10000 });
  s = await Program.start({ env, ready: "data" });
  assert.deepEqual(
    await s.execute(
      "const st = window.__TRELVIK_DATA__.getState(); return [st.schedules.length, st.events.length, st.links.length]",
    ),
    [0, 0, 3],
  );
  assert.deepEqual(await select("SELECT count(*) AS n FROM schedules"), [{ n: 0 }]);
});
