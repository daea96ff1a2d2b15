// One instance per user on the real binary: a second launch hands over and
// ends with 0 while the running one shows its main window; a socket left by
// a killed instance is taken over; launches at the same moment leave one.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, statSync } from "node:fs";
import { join } from "node:path";
import { alive, appPids, freshEnv, programs } from "../../../testkit/program.mjs";
import { waitUntil } from "../../../testkit/x11.mjs";

const apps = programs();
after(apps.stopAll);

const visible = async (s) => (await s.invoke("plugin:window|is_visible", { label: "main" })).ok;

test("a second launch hands over, ends with 0 and the running instance shows its main window", async () => {
  const { env, root } = freshEnv();
  // Started hidden: a start's own show (the page's once ready, the host's a few
  // seconds on) could otherwise land after the hide below.
  const s = await apps.start({ env, args: ["--hidden"], ready: "ipc" });
  assert.ok(statSync(join(env.XDG_RUNTIME_DIR, "ru.qorv.trelvik.sock")).isSocket());
  for (const args of [["--hidden"], ["a b"]]) {
    await s.invoke("plugin:window|hide", { label: "main" });
    assert.equal(await visible(s), false);
    const second = await apps.launch({ env, args }).ended;
    assert.equal(second.status, 0, second.stderr);
    await s.waitFor(() => visible(s));
    assert.equal(appPids(root).length, 1);
  }
});

test("the socket of a killed instance is taken over", async () => {
  const { env, root } = freshEnv();
  const first = await apps.start({ env, ready: "ipc" });
  const [killed] = appPids(root);
  process.kill(killed, "SIGKILL");
  await waitUntil(() => !alive(killed), 5000, "the kill");
  await first.stop();
  assert.ok(existsSync(join(env.XDG_RUNTIME_DIR, "ru.qorv.trelvik.sock")), "left behind");
  const s = await apps.start({ env, args: ["--hidden"], ready: "ipc" });
  await s.invoke("plugin:window|hide", { label: "main" });
  const second = await apps.launch({ env }).ended;
  assert.equal(second.status, 0, second.stderr);
  await s.waitFor(() => visible(s));
});

test("without a runtime folder the claim lives in the data folder", async () => {
  const { env, root } = freshEnv();
  delete env.XDG_RUNTIME_DIR;
  const s = await apps.start({ env, ready: "ipc" });
  assert.ok(statSync(join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "ru.qorv.trelvik.sock")).isSocket());
  await s.invoke("plugin:window|hide", { label: "main" });
  const second = await apps.launch({ env }).ended;
  assert.equal(second.status, 0, second.stderr);
  await s.waitFor(() => visible(s));
  assert.equal(appPids(root).length, 1);
});

test("launches at the same moment leave exactly one instance", async () => {
  const { env, root } = freshEnv();
  const launches = [apps.launch({ env }), apps.launch({ env }), apps.launch({ env })];
  const ended = [];
  for (const p of launches) p.ended.then((r) => ended.push(r));
  await waitUntil(() => ended.length === 2, 20000, "two of the launches to end");
  assert.deepEqual(
    ended.map((r) => r.status),
    [0, 0],
    ended.map((r) => r.stderr).join("\n"),
  );
  const running = launches.filter((p) => p.exitCode === null && p.signalCode === null);
  assert.equal(running.length, 1);
  assert.deepEqual(appPids(root), [running[0].pid]);
});
