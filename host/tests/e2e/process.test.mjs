// Restarting the program: a new process with the same arguments, this one
// ended with exit code 0, the call never answered, what the page stored
// just before kept, and the new process the one running instance.
import { test, describe, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BINARY, alive, appPids, cmdline, descendants, freshEnv, programs } from "../../../testkit/program.mjs";
import { isViewable, ownDisplay, sleep, waitUntil, windowRole, windowsNamed } from "../../../testkit/x11.mjs";
import { startTrayHost } from "./tray_host.mjs";

const apps = programs();
after(apps.stopAll);

test("restart starts the program again with the same arguments, keeps what was just stored and ends with 0", async () => {
  const { env, root } = freshEnv();
  const args = ["--hidden", "ä b"];
  const s = await apps.start({ env, args, recordExit: true, ready: "ipc" });
  const [old] = appPids(root);
  assert.ok(old, "the program runs");

  // Stored right before the restart, as the recovery screen stores a pending restore.
  const value = "r".repeat(200000) + Date.now();
  // An answer, were there one, would be noted beside it.
  await s
    .execute(
      `localStorage.setItem("restart-probe", arguments[0]);
    const note = (how) => localStorage.setItem("restart-answer", how);
    window.__TRELVIK_IPC__.invoke("plugin:process|restart").then(() => note("resolved"), (e) => note("rejected: " + e));
    return null;`,
      [value],
    )
    .catch(() => {}); // the process may end before the driver hears back
  await waitUntil(() => !alive(old), 10000, "the old process to end");
  assert.equal((await waitUntil(() => s.exitCode() !== null, 5000, "the exit code")) && s.exitCode(), 0);
  const next = await waitUntil(() => appPids(root).find((p) => p !== old), 10000, "the new process");
  assert.deepEqual(cmdline(next), [BINARY, ...args]);

  // The new process is the one instance: a further launch hands over to it
  // (and it shows its main window, hidden until now) and ends with 0.
  // (Once it has claimed: a launch before that would become the instance itself.)
  await waitUntil(() => existsSync(join(env.XDG_RUNTIME_DIR, "ru.qorv.trelvik.sock")), 10000, "the new claim");
  const second = await apps.launch({ env, timeout: 20000 }).ended;
  assert.equal(second.status, 0, second.stderr);
  await waitUntil(() => appPids(root).length === 1, 5000, "the second launch to end");
  await waitUntil(
    () => windowsNamed("Trelvik", undefined, next).some((id) => windowRole(id) === "main" && isViewable(id)),
    10000,
    "the main window to show",
  );
  assert.ok(alive(next));

  // Looked at from a new start: the value reached the disk before the old process ended.
  process.kill(next, "SIGTERM");
  await waitUntil(() => !alive(next), 10000, "the new process to end");
  const again = await apps.start({ env, ready: "ipc" });
  const stored = await again.execute(`return localStorage.getItem("restart-probe")`);
  assert.equal(stored?.length, value.length);
  assert.equal(stored, value);
  assert.equal(
    await again.execute(`return localStorage.getItem("restart-answer")`),
    null,
    "the call was never answered",
  );
});

test("restart from the application's own command behaves the same", async () => {
  const { env, root } = freshEnv();
  const s = await apps.start({ env, args: ["--hidden"], recordExit: true, ready: "ipc" });
  const [old] = appPids(root);
  await s.execute(`window.__TRELVIK_IPC__.invoke("restart"); return null`).catch(() => {}); // it may end first
  await waitUntil(() => !alive(old), 10000, "the old process to end");
  const next = await waitUntil(() => appPids(root).find((p) => p !== old), 10000, "the new process");
  assert.deepEqual(cmdline(next), [BINARY, "--hidden"]);
  assert.equal((await waitUntil(() => s.exitCode() !== null, 5000, "the exit code")) && s.exitCode(), 0);
  process.kill(next, "SIGTERM");
  await waitUntil(() => !alive(next), 10000, "the new process to end");
});

test("the process component grants nothing but restart", async () => {
  const s = await apps.start({ ready: "ipc" });
  assert.deepEqual(await s.invoke("plugin:process|exit", { code: 3 }), {
    err: "Command plugin:process|exit not allowed by ACL",
  });
});

// The database as a person's backup copy has it: trelvik.db alone, without
// its -wal file; answers the one value `query` selects there.
function inCopyOf(root, query) {
  const dir = mkdtempSync(join(tmpdir(), "trelvik-copy-"));
  copyFileSync(join(root, "data/ru.qorv.trelvik/trelvik.db"), join(dir, "trelvik.db"));
  return execFileSync(
    "python3",
    [
      "-c",
      "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); assert c.execute('PRAGMA integrity_check').fetchone()[0]=='ok'; print(c.execute(sys.argv[2]).fetchone()[0])",
      join(dir, "trelvik.db"),
      query,
    ],
    { encoding: "utf8" },
  ).trim();
}

// How many probe records the copy holds.
const probesInCopyOf = (root) => Number(inCopyOf(root, "SELECT count(*) FROM settings WHERE key LIKE 'probe-%'"));

function walLeft(root) {
  const wal = join(root, "data/ru.qorv.trelvik/trelvik.db-wal");
  return existsSync(wal) && statSync(wal).size > 0;
}

const PROBES = 40;
// Stores the probe records; `awaited` false leaves them queued behind the
// call that follows in the same script, `first` is a call queued before them.
const writeProbes = (awaited, first = "") => `
  const ipc = window.__TRELVIK_IPC__;
  ${first}
  const all = [];
  for (let i = 0; i < ${PROBES}; i++)
    all.push(ipc.invoke("plugin:sql|execute", { db: "sqlite:trelvik.db", query: "INSERT INTO settings (key, value) VALUES ($1, $2)", values: ["probe-" + i, "x".repeat(2000)] }));
  localStorage.setItem("quit-probe", "kept");
  ${awaited ? "await Promise.all(all);" : ""}`;

// Runs `body` on a fresh start of the program, with the fake tray host first
// when the way asks for one (`before`), and ends the host after.
async function onFreshStart(way, body) {
  const { env, root } = freshEnv();
  const host = await way.before?.();
  try {
    const s = await apps.start({ env, recordExit: true, ready: "data" });
    if (host) await host.waitForItem();
    const [pid] = appPids(root);
    await body({ s, env, root, pid, host });
  } finally {
    await host?.stop();
  }
}

// Waits until the process has ended and checks the code it ended with.
async function endsWith(s, pid, code) {
  await waitUntil(() => !alive(pid), 15000, "the process to end");
  assert.equal((await waitUntil(() => s.exitCode() !== null, 5000, "the exit code")) && s.exitCode(), code);
}

describe("every way out closes the databases, so trelvik.db alone holds every record", () => {
  // Each way: what it does once the probes are written (or queued), and
  // whether the process is still this one afterwards (a restart is not).
  const ways = [
    ["the tray's quit", { before: startTrayHost, quit: async (s, host) => (await host.click("quit"), null) }],
    // No tray host: the close quits (with one it would hide the window).
    ["the close button without a tray host", { queued: `ipc.invoke("plugin:window|close", { label: "main" });` }],
    ["SIGTERM", { signal: "SIGTERM" }],
    ["SIGINT", { signal: "SIGINT" }],
    ["SIGHUP", { signal: "SIGHUP" }],
    ["a restart", { queued: `ipc.invoke("restart");`, restarts: true }],
  ];
  for (const [name, way] of ways) {
    test(name, () =>
      onFreshStart(way, async ({ s, env, root, pid, host }) => {
        const helpers = descendants(pid);
        await s
          .executeAsync(
            `const done = arguments[arguments.length - 1];
          (async () => { ${writeProbes(!way.queued)} ${way.queued ?? ""} })().then(() => done(null), (e) => done(String(e)));`,
          )
          .catch(() => {}); // the process may end before the driver hears back
        if (way.signal) process.kill(pid, way.signal);
        await way.quit?.(s, host);
        await endsWith(s, pid, 0);
        assert.equal(probesInCopyOf(root), PROBES);
        if (way.restarts) {
          const next = await waitUntil(() => appPids(root).find((p) => p !== pid), 10000, "the new process");
          process.kill(next, "SIGTERM");
          await waitUntil(() => !alive(next), 15000, "the new process to end");
          return;
        }
        assert.ok(!walLeft(root), "the write-ahead log was left with data");
        // What the page stored reaches the disk once WebKit's processes end.
        await waitUntil(() => helpers.every((p) => !alive(p)), 15000, "the web processes to end");
        const again = await apps.start({ env, ready: "ipc" });
        assert.equal(await again.execute(`return localStorage.getItem("quit-probe")`), "kept");
      }),
    );
  }
});

test("the display's end ends as a signal does: trelvik.db alone holds every record", async () => {
  // An X server of this test's own, to end under the program as a logout does.
  const display = await ownDisplay(process.env, { wm: false });
  try {
    const { env, root } = freshEnv({ display });
    const s = await apps.start({ env, recordExit: true, ready: "data" });
    const [pid] = appPids(root);
    await s.executeAsync(
      `const done = arguments[arguments.length - 1];
      (async () => { ${writeProbes(true)} })().then(() => done(null), (e) => done(String(e)));`,
    );
    display.stop();
    // Not a quit the person asked for: the code says the display went.
    await endsWith(s, pid, 1);
    assert.equal(probesInCopyOf(root), PROBES);
    assert.ok(!walLeft(root), "the write-ahead log was left with data");
  } finally {
    display.stop();
  }
});

// A select that never ends, from the page, with the probe records queued
// behind it on the same connection.
const ENDLESS = `ipc.invoke("plugin:sql|select", { db: "sqlite:trelvik.db", query: "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c" }).catch(() => {});`;

describe("a query that never ends holds up no way out", () => {
  const ways = [
    ["SIGTERM", { quit: async (s, pid) => process.kill(pid, "SIGTERM") }],
    [
      "a restart",
      {
        quit: (s) => s.execute(`window.__TRELVIK_IPC__.invoke("restart"); return null`),
        restarts: true,
      },
    ],
  ];
  for (const [name, way] of ways) {
    test(name, () =>
      onFreshStart(way, async ({ s, root, pid }) => {
        await s.execute(`${writeProbes(false, ENDLESS)} return null;`);
        // The select has begun, so the probes wait behind it.
        await sleep(500);
        const asked = Date.now();
        // Not awaited: the process may end before the driver hears back, or
        // hang (the driver would then never answer, and the wait below fails).
        way.quit(s, pid).catch(() => {});
        await waitUntil(() => !alive(pid), 15000, "the process to end");
        const took = Date.now() - asked;
        console.log(`${name}: ended ${took} ms after it was asked`);
        assert.ok(took < 8000, `ended only after ${took} ms`);
        await endsWith(s, pid, 0);
        assert.equal(probesInCopyOf(root), PROBES);
        if (!way.restarts) return assert.ok(!walLeft(root), "the write-ahead log was left with data");
        // (The new process may have opened its own log by now.)
        const next = await waitUntil(() => appPids(root).find((p) => p !== pid), 10000, "the new process");
        process.kill(next, "SIGTERM");
        await waitUntil(() => !alive(next), 15000, "the new process to end");
      }),
    );
  }
});

// The notes screen's new-note button, shown (see notes.test.mjs).
const NEW_NOTE = `(() => [...document.querySelectorAll("button")].find((b) => (b.getAttribute("aria-label") === "Новый конспект" || b.textContent.trim() === "Новый конспект") && b.getClientRects().length > 0))`;
const NOTES_BUTTON = `[...document.querySelectorAll("aside nav button")].find((b) => b.textContent.includes("Конспекты"))`;

// Opens a new note and types `text` into it; answers once the keys are in.
async function typeNewNote(s, text) {
  await s.waitFor(() => s.execute(`return ${NOTES_BUTTON} !== undefined`), { timeout: 20000 });
  await s.execute(`${NOTES_BUTTON}.click()`);
  await s.waitFor(() => s.execute(`return ${NEW_NOTE}() !== undefined`), { timeout: 20000 });
  await s.execute(`${NEW_NOTE}().click()`);
  await s.waitFor(() => s.execute("return !!document.querySelector('.note-prose')"), { timeout: 20000 });
  const found = await s.cmd("POST", "/element", { using: "css selector", value: ".note-prose" });
  const prose = Object.values(found)[0];
  await s.cmd("POST", `/element/${prose}/click`, {});
  await s.cmd("POST", `/element/${prose}/value`, { text });
}

describe("a note typed a moment before the quit is in trelvik.db", () => {
  const ways = [
    [
      "the close button without a tray host",
      {
        quit: (s) => s.execute(`window.__TRELVIK_IPC__.invoke("plugin:window|close", { label: "main" }); return null`),
      },
    ],
    ["the tray's quit", { before: startTrayHost, quit: (s, pid, host) => host.click("quit") }],
    ["SIGTERM", { quit: async (s, pid) => process.kill(pid, "SIGTERM") }],
  ];
  for (const [name, way] of ways) {
    test(name, () =>
      onFreshStart(way, async ({ s, root, pid, host }) => {
        const text = `Набрано перед выходом ${Date.now()}`;
        await typeNewNote(s, text);
        // Well inside the editor's 600 ms before it saves by itself.
        await sleep(100);
        await way.quit(s, pid, host).catch(() => {}); // the process may end before the driver hears back
        await endsWith(s, pid, 0);
        const content = inCopyOf(root, "SELECT group_concat(content, ' ') FROM notes");
        assert.ok(content.includes(text), `the note holds ${content}`);
      }),
    );
  }
});
