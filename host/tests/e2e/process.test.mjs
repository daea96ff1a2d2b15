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
import { isViewable, waitUntil, windowRole, windowsNamed } from "../../../testkit/x11.mjs";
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
// its -wal file; answers how many probe records it holds.
function probesInCopyOf(root) {
  const dir = mkdtempSync(join(tmpdir(), "trelvik-copy-"));
  copyFileSync(join(root, "data/ru.qorv.trelvik/trelvik.db"), join(dir, "trelvik.db"));
  const count = execFileSync(
    "python3",
    [
      "-c",
      "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(\"SELECT count(*) FROM settings WHERE key LIKE 'probe-%'\").fetchone()[0])",
      join(dir, "trelvik.db"),
    ],
    { encoding: "utf8" },
  );
  return Number(count.trim());
}

const PROBES = 40;
// Stores the probe records; `awaited` false leaves them queued behind the
// call that follows in the same script.
const writeProbes = (awaited) => `
  const ipc = window.__TRELVIK_IPC__;
  const all = [];
  for (let i = 0; i < ${PROBES}; i++)
    all.push(ipc.invoke("plugin:sql|execute", { db: "sqlite:trelvik.db", query: "INSERT INTO settings (key, value) VALUES ($1, $2)", values: ["probe-" + i, "x".repeat(2000)] }));
  localStorage.setItem("quit-probe", "kept");
  ${awaited ? "await Promise.all(all);" : ""}`;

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
    test(name, async () => {
      const { env, root } = freshEnv();
      const host = await way.before?.();
      try {
        const s = await apps.start({ env, recordExit: true, ready: "data" });
        if (host) await host.waitForItem();
        const [pid] = appPids(root);
        const helpers = descendants(pid);
        await s
          .executeAsync(
            `const done = arguments[arguments.length - 1];
          (async () => { ${writeProbes(!way.queued)} ${way.queued ?? ""} })().then(() => done(null), (e) => done(String(e)));`,
          )
          .catch(() => {}); // the process may end before the driver hears back
        if (way.signal) process.kill(pid, way.signal);
        await way.quit?.(s, host);
        await waitUntil(() => !alive(pid), 15000, "the process to end");
        assert.equal((await waitUntil(() => s.exitCode() !== null, 5000, "the exit code")) && s.exitCode(), 0);
        assert.equal(probesInCopyOf(root), PROBES);
        if (way.restarts) {
          const next = await waitUntil(() => appPids(root).find((p) => p !== pid), 10000, "the new process");
          process.kill(next, "SIGTERM");
          await waitUntil(() => !alive(next), 15000, "the new process to end");
          return;
        }
        const wal = join(root, "data/ru.qorv.trelvik/trelvik.db-wal");
        assert.ok(!existsSync(wal) || statSync(wal).size === 0, "the write-ahead log was left with data");
        // What the page stored reaches the disk once WebKit's processes end.
        await waitUntil(() => helpers.every((p) => !alive(p)), 15000, "the web processes to end");
        const again = await apps.start({ env, ready: "ipc" });
        assert.equal(await again.execute(`return localStorage.getItem("quit-probe")`), "kept");
      } finally {
        await host?.stop();
      }
    });
  }
});
