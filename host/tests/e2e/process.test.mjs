// Restarting the program: a new process with the same arguments, this one
// ended with exit code 0, the call never answered, what the page stored
// just before kept, and the new process the one running instance.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { BINARY, alive, appPids, cmdline, freshEnv, programs } from "../../../testkit/program.mjs";
import { isViewable, waitUntil, windowRole, windowsNamed } from "../../../testkit/x11.mjs";

const apps = programs();
after(apps.stopAll);

test("restart starts the program again with the same arguments, keeps what was just stored and ends with 0", async () => {
  const { env, root } = freshEnv();
  const args = ["--hidden", "--probe=ä b"];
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
