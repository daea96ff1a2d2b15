// Backups and recovery on the real binary: the day's automatic backup, the
// recovery screen over a damaged database, a restore of the newest backup
// across a real restart, a start with an empty database that keeps the
// damaged file (and does not bring the earlier product's data back), and a
// restore from a chosen file that waits for the question.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { alive, appPids, freshEnv, programs } from "../../../testkit/program.mjs";
import { CHOOSER_TYPING_CRITICAL, ownDisplay, pickInChooser, waitUntil } from "../../../testkit/x11.mjs";
import { eventRecord } from "../../../testkit/records.mjs";

const apps = programs();
const displays = [];
after(async () => {
  await apps.stopAll();
  for (const d of displays) d.stop();
});

const pad = (n) => String(n).padStart(2, "0");
const localDate = (d = new Date()) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const GARBAGE = "this is not a database, only garbage ".repeat(200);

function backupOf(name, titles) {
  const stamp = "2026-12-01T00:00:00.000Z";
  return JSON.stringify({
    format: "trelvik-backup",
    version: 1,
    exportedAt: stamp,
    schedules: [{ id: `s-${name}`, name, color: "#3E63DD", icon: "", visible: true, position: 0, createdAt: stamp }],
    events: titles.map((title, i) =>
      eventRecord({
        id: `e-${name}-${i}`,
        scheduleId: `s-${name}`,
        title,
        start: `2026-12-0${i + 1}T10:00`,
        end: `2026-12-0${i + 1}T11:00`,
        createdAt: stamp,
        updatedAt: stamp,
      }),
    ),
    links: [],
    notes: [],
    settings: {},
  });
}

/** A data folder holding a damaged database and two automatic backups. */
function damagedFolder() {
  const fresh = freshEnv();
  const data = join(fresh.env.XDG_DATA_HOME, "ru.qorv.trelvik");
  mkdirSync(join(data, "backups"), { recursive: true });
  writeFileSync(join(data, "trelvik.db"), GARBAGE);
  writeFileSync(join(data, "backups", "trelvik-2026-12-01.json"), backupOf("Старый", ["Раньше"]));
  writeFileSync(join(data, "backups", "trelvik-2026-12-10.json"), backupOf("Из бэкапа", ["Первое", "Второе"]));
  return { ...fresh, data };
}

const storeOf = (s) =>
  s.execute(`const st = window.__TRELVIK_DATA__.getState();
    return { failure: st.error, schedules: st.schedules.map((x) => x.name), events: st.events.map((e) => e.title).sort() };`);
const buttonTexts = (s) =>
  s.execute("return [...document.querySelectorAll('main button')].map((b) => b.textContent.trim())");
const clickButton = (s, text) =>
  s.execute(
    `const b = [...document.querySelectorAll('main button')].find((x) => x.textContent.trim() === arguments[0]);
    if (!b) return false; setTimeout(() => b.click(), 0); return true;`,
    [text],
  );

/** Rows of a query on a database file, read by SQLite itself beside the program. */
function query(db, sql) {
  const script =
    "import json,sqlite3,sys\nc=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro',uri=True)\nprint(json.dumps(c.execute(sys.argv[2]).fetchall()))";
  try {
    return JSON.parse(
      execFileSync("/usr/bin/python3", ["-c", script, db, sql], {
        encoding: "utf8",
        stdio: ["ignore", "pipe", "ignore"],
      }),
    );
  } catch {
    return null; // not created yet, or busy
  }
}

async function recoveryScreen(env) {
  const s = await apps.start({ env, ready: "data" });
  const state = await storeOf(s);
  assert.match(state.failure, /not a database/);
  await s.waitFor(async () => (await buttonTexts(s)).length >= 3);
  return s;
}

/** Clicks a choice on the recovery screen and answers the process that the restart started. */
async function chooseAndRestart(s, root, text) {
  const [old] = appPids(root);
  assert.ok((await buttonTexts(s)).includes(text), `the button ${text}`);
  // The click ends this process, and its end may reach the driver before the
  // script's answer does; the driver then answers the pending call with a bare
  // unknown error. So the answer is read once the process has ended.
  const clicked = clickButton(s, text).catch((e) => e);
  await waitUntil(() => !alive(old), 15000, "the old process to end");
  const answer = await clicked;
  if (answer !== true)
    assert.equal(String(answer), "Error: unknown error: ", "the click's answer, lost only to the process's end");
  return waitUntil(() => appPids(root).find((p) => p !== old), 15000, "the restarted process");
}

async function endProcess(pid) {
  process.kill(pid, "SIGTERM");
  await waitUntil(() => !alive(pid), 10000, "the process to end");
}

test("the first start of a day writes that day's backup", async () => {
  const { env } = freshEnv();
  const s = await apps.start({ env, ready: "data" });
  const file = join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "backups", `trelvik-${localDate()}.json`);
  await waitUntil(() => existsSync(file), 15000, "today's backup");
  const backup = JSON.parse(readFileSync(file, "utf8"));
  assert.equal(backup.format, "trelvik-backup");
  assert.deepEqual(
    backup.schedules.map((x) => x.name),
    (await storeOf(s)).schedules,
  );
  assert.equal(backup.events.length, 13);
  assert.deepEqual(readdirSync(join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "backups")), [`trelvik-${localDate()}.json`]);
});

test("a damaged database gives the recovery screen; the newest backup comes back after a restart", async () => {
  const { env, root, data } = damagedFolder();
  const s = await recoveryScreen(env);
  assert.deepEqual(await buttonTexts(s), [
    "Восстановить из бэкапа от 10 декабря 2026",
    "Бэкап от 1 декабря 2026",
    "Начать с пустой базы",
    "Показать папку с данными",
  ]);
  // Nothing was backed up from the empty store while the screen is shown.
  assert.deepEqual(readdirSync(join(data, "backups")).sort(), ["trelvik-2026-12-01.json", "trelvik-2026-12-10.json"]);

  const next = await chooseAndRestart(s, root, "Восстановить из бэкапа от 10 декабря 2026");
  const db = join(data, "trelvik.db");
  await waitUntil(
    () => query(db, "SELECT title FROM events ORDER BY title")?.length === 2,
    20000,
    "the restored events",
  );
  assert.deepEqual(query(db, "SELECT name FROM schedules"), [["Из бэкапа"]]);
  const aside = readdirSync(data).filter((n) => n.startsWith("trelvik.corrupt-"));
  assert.equal(aside.length, 1);
  assert.equal(readFileSync(join(data, aside[0]), "utf8"), GARBAGE);
  await endProcess(next);

  const again = await apps.start({ env, ready: "data" });
  assert.deepEqual(await storeOf(again), { failure: null, schedules: ["Из бэкапа"], events: ["Второе", "Первое"] });
  assert.equal(await again.execute(`return localStorage.getItem("trelvik.pending-restore")`), null);
});

test("the start that takes a pending restore says so; a database that already holds data is never overwritten", async () => {
  const { env, data } = damagedFolder();
  const s = await recoveryScreen(env);
  // What the choice and the restart do, with the next start as a new page of this process.
  await s.execute(
    `localStorage.setItem("trelvik.seeded", "1"); localStorage.setItem("trelvik.pending-restore", "trelvik-2026-12-10.json")`,
  );
  assert.match((await s.invoke("quarantine_db")).ok, /^trelvik\.corrupt-\d+\.db$/);
  await s.navigate("trelvik://localhost/index.html");
  await s.dataReady();
  assert.deepEqual(await storeOf(s), { failure: null, schedules: ["Из бэкапа"], events: ["Второе", "Первое"] });
  await s.waitFor(async () =>
    (await s.execute("return document.body.textContent")).includes("Данные восстановлены из автобэкапа"),
  );

  // A key left behind meets a database with data: it is dropped, and the data stays.
  await s.execute(`localStorage.setItem("trelvik.pending-restore", "trelvik-2026-12-01.json")`);
  await s.navigate("trelvik://localhost/index.html");
  await s.dataReady();
  assert.deepEqual((await storeOf(s)).schedules, ["Из бэкапа"]);
  assert.equal(await s.execute(`return localStorage.getItem("trelvik.pending-restore")`), null);
  assert.deepEqual(query(join(data, "trelvik.db"), "SELECT name FROM schedules"), [["Из бэкапа"]]);
});

test("starting with an empty database keeps the damaged file and does not bring the earlier product's data back", async () => {
  const { env, root, data } = damagedFolder();
  const earlier = join(env.XDG_DATA_HOME, "ru.qorv.kobu");
  mkdirSync(join(earlier, "backups"), { recursive: true });
  writeFileSync(join(earlier, "kobu.db"), "the earlier product's database");
  const s = await recoveryScreen(env);
  await s.execute(
    `localStorage.setItem("trelvik.seeded", "1"); localStorage.setItem("trelvik.pending-restore", "trelvik-2026-12-01.json")`,
  );
  const next = await chooseAndRestart(s, root, "Начать с пустой базы");
  const db = join(data, "trelvik.db");
  await waitUntil(() => query(db, "SELECT count(*) FROM schedules") !== null, 20000, "the new database");
  assert.notEqual(readFileSync(db, "utf8"), "the earlier product's database");
  const aside = readdirSync(data).filter((n) => n.startsWith("trelvik.corrupt-") && n.endsWith(".db"));
  assert.equal(readFileSync(join(data, aside[0]), "utf8"), GARBAGE);
  await endProcess(next);

  const again = await apps.start({ env, ready: "data" });
  assert.deepEqual(await storeOf(again), { failure: null, schedules: [], events: [] });
  assert.ok(!(await again.execute("return document.body.textContent")).includes("Данные восстановлены"));
});

test("a restore from a chosen file replaces the data only after the question is confirmed", async () => {
  const fresh = freshEnv();
  const display = await ownDisplay(fresh.env, { wm: false });
  displays.push(display);
  const { env } = display;
  const s = await apps.start({ env, ready: "data", allowWarnings: [CHOOSER_TYPING_CRITICAL] });
  const [pid] = appPids(fresh.root);
  const dir = join(fresh.root, "files");
  mkdirSync(dir);
  const file = join(dir, "saved.json");
  writeFileSync(file, backupOf("Из файла", ["Одно"]));
  const before = await storeOf(s);

  const run = async () => {
    await s.execute(
      "window.__restoreDone = false; window.__TRELVIK_RESTORE__().then(() => (window.__restoreDone = true)); return null",
    );
    await pickInChooser("Открыть файл", file, env, pid);
    await s.waitFor(() => s.execute("return document.querySelector('[role=dialog]')?.textContent ?? null"));
  };
  await run();
  const question = await s.execute("return document.querySelector('[role=dialog]').textContent");
  assert.match(question, /Восстановить из бэкапа\?.*1 расписание, 1 событие/);
  assert.deepEqual(await storeOf(s), before, "nothing replaced while the question is open");
  await clickIn(s, "Отмена");
  await s.waitFor(() => s.execute("return window.__restoreDone"));
  assert.deepEqual(await storeOf(s), before);

  await run();
  await clickIn(s, "Заменить");
  await s.waitFor(() => s.execute("return window.__restoreDone"));
  assert.deepEqual(await storeOf(s), { failure: null, schedules: ["Из файла"], events: ["Одно"] });
  const backups = readdirSync(join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "backups"));
  const copy = backups.find((n) => /^trelvik-\d{4}-\d{2}-\d{2}-\d{6}\.json$/.test(n));
  assert.ok(copy, `a safety copy beside ${backups}`);
  const kept = JSON.parse(readFileSync(join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "backups", copy), "utf8"));
  assert.deepEqual(
    kept.schedules.map((x) => x.name),
    before.schedules,
  );
});

function clickIn(s, text) {
  return s.execute(
    `const b = [...document.querySelectorAll('[role=dialog] button')].find((x) => x.textContent.trim() === arguments[0]);
    b.click(); return true;`,
    [text],
  );
}
