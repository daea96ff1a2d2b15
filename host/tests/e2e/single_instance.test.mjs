// One instance per user on the real binary: a second launch hands over and
// ends with 0 while the running one shows its main window; a socket left by
// a killed instance is taken over; launches at the same moment leave one.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, statSync } from "node:fs";
import { join } from "node:path";
import { BINARY, Session, freshEnv } from "./webdriver.mjs";
import { alive, appPids, waitUntil } from "./native.mjs";

const sessions = [];
const children = [];
after(async () => {
  for (const s of sessions) await s.stop();
  for (const p of children) if (alive(p.pid)) p.kill("SIGKILL");
});

function launch(env, args = []) {
  const p = spawn(BINARY, args, { env, stdio: ["ignore", "ignore", "pipe"] });
  children.push(p);
  let stderr = "";
  p.stderr.on("data", (d) => (stderr += d));
  p.ended = new Promise((resolve) => p.on("exit", (status) => resolve({ status, stderr })));
  return p;
}

async function started(env, args) {
  const s = await Session.start({ env, args });
  sessions.push(s);
  await s.waitFor(() => s.execute("return document.readyState === 'complete' && !!window.__TRELVIK_IPC__"));
  return s;
}

const visible = async (s) => (await s.invoke("plugin:window|is_visible", { label: "main" })).ok;

test("a second launch hands over, ends with 0 and the running instance shows its main window", async () => {
  const { env, root } = freshEnv();
  // Started hidden: a start's own show (the page's once ready, the host's a few
  // seconds on) could otherwise land after the hide below.
  const s = await started(env, ["--hidden"]);
  assert.ok(statSync(join(env.XDG_RUNTIME_DIR, "ru.qorv.trelvik.sock")).isSocket());
  for (const args of [["--hidden"], ["--anything", "a b"]]) {
    await s.invoke("plugin:window|hide", { label: "main" });
    assert.equal(await visible(s), false);
    const second = await launch(env, args).ended;
    assert.equal(second.status, 0, second.stderr);
    await s.waitFor(() => visible(s));
    assert.equal(appPids(root).length, 1);
  }
});

test("the socket of a killed instance is taken over", async () => {
  const { env, root } = freshEnv();
  const first = await started(env);
  const [killed] = appPids(root);
  process.kill(killed, "SIGKILL");
  await waitUntil(() => !alive(killed), 5000, "the kill");
  await first.stop();
  assert.ok(existsSync(join(env.XDG_RUNTIME_DIR, "ru.qorv.trelvik.sock")), "left behind");
  const s = await started(env, ["--hidden"]);
  await s.invoke("plugin:window|hide", { label: "main" });
  const second = await launch(env).ended;
  assert.equal(second.status, 0, second.stderr);
  await s.waitFor(() => visible(s));
});

test("without a runtime folder the claim lives in the data folder", async () => {
  const { env, root } = freshEnv();
  delete env.XDG_RUNTIME_DIR;
  const s = await started(env);
  assert.ok(statSync(join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "ru.qorv.trelvik.sock")).isSocket());
  await s.invoke("plugin:window|hide", { label: "main" });
  const second = await launch(env).ended;
  assert.equal(second.status, 0, second.stderr);
  await s.waitFor(() => visible(s));
  assert.equal(appPids(root).length, 1);
});

test("launches at the same moment leave exactly one instance", async () => {
  const { env, root } = freshEnv();
  const launches = [launch(env), launch(env), launch(env)];
  const ended = [];
  for (const p of launches) p.ended.then((r) => ended.push(r));
  await waitUntil(() => ended.length === 2, 20000, "two of the launches to end");
  assert.deepEqual(ended.map((r) => r.status), [0, 0], ended.map((r) => r.stderr).join("\n"));
  const running = launches.filter((p) => p.exitCode === null && p.signalCode === null);
  assert.equal(running.length, 1);
  assert.deepEqual(appPids(root), [running[0].pid]);
});
