// Window state across starts on the real binary, with a window manager on a
// display of this test's own: the main window gets its size, position,
// maximised and fullscreen state back; a maximised window keeps the
// geometry it was restored from; a missing, corrupt or off-screen state
// gives the configured geometry; the widget is never saved.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync, existsSync, symlinkSync } from "node:fs";
import { join } from "node:path";
import { alive, appPids, freshEnv, programs } from "../../../testkit/program.mjs";
import { geometry, isViewable, ownDisplay, sleep, waitUntil, windowRole, windowsNamed } from "../../../testkit/x11.mjs";

let display;
const apps = programs();
before(async () => {
  display = await ownDisplay(process.env);
});
after(async () => {
  await apps.stopAll();
  display?.stop();
});

// xdotool's search takes a window of any process by its name alone, so the
// earlier tests' programs, still running, would be found too.
function ownedBy(id, pid, env) {
  try {
    return execFileSync("xprop", ["-id", id, "_NET_WM_PID"], { env, encoding: "utf8" }).trim().endsWith(`= ${pid}`);
  } catch {
    return false;
  }
}

function fresh() {
  const { env, root } = freshEnv({ display });
  return { env, root, file: join(env.XDG_DATA_HOME, "ru.qorv.trelvik", ".window-state.json") };
}

// Started until shown: geometry set before the page shows the window is only
// a request, never seen as the window's own.
async function startPlaced(env) {
  const s = await apps.start({ env, recordExit: true, ready: "shown" });
  await sleep(300); // the window manager has mapped and placed the window
  return s;
}

async function state(s) {
  const q = async (cmd) => (await s.invoke(`plugin:window|${cmd}`, { label: "main" })).ok;
  const [pos, size] = [await q("outer_position"), await q("outer_size")];
  return {
    x: pos.x,
    y: pos.y,
    width: size.width,
    height: size.height,
    maximized: await q("is_maximized"),
    fullscreen: await q("is_fullscreen"),
  };
}

async function settle(s, want) {
  return s.waitFor(
    async () => {
      const now = await state(s);
      return Object.entries(want).every(([k, v]) => now[k] === v) && now;
    },
    { timeout: 5000 },
  );
}

// Quits as the tray's quit does when close-to-tray is off: the exit saves.
async function quit(s) {
  await s.invoke("set_close_to_tray", { value: false });
  await s
    .execute(`window.__TRELVIK_IPC__.invoke("plugin:window|close", { label: "main" }); return null`)
    .catch(() => {});
  await waitUntil(() => s.exitCode() !== null, 10000, "the program to end");
  assert.equal(s.exitCode(), 0);
}

const centred = { x: (1920 - 1240) / 2, y: (1080 - 800) / 2, width: 1240, height: 800 };

test("size and position come back at the next start", async () => {
  const { env, file } = fresh();
  let s = await startPlaced(env);
  assert.ok(!existsSync(file));
  await settle(s, { ...centred, maximized: false });
  await s.invoke("plugin:window|set_size", { width: 1000, height: 700 });
  await s.invoke("plugin:window|set_position", { x: 120, y: 60 });
  await settle(s, { x: 120, y: 60, width: 1000, height: 700 });
  await quit(s);
  const saved = JSON.parse(readFileSync(file, "utf8"));
  assert.deepEqual(Object.keys(saved), ["main"]);
  assert.deepEqual(saved.main, {
    x: 120,
    y: 60,
    width: 1000,
    height: 700,
    maximized: false,
    fullscreen: false,
    decorated: false,
    visible: true,
  });
  s = await startPlaced(env);
  await settle(s, { x: 120, y: 60, width: 1000, height: 700, maximized: false });
  assert.equal((await s.invoke("plugin:window|is_decorated")).ok, false);
});

test("a maximised window comes back maximised and returns to the geometry it had before", async () => {
  const { env, file } = fresh();
  let s = await startPlaced(env);
  await s.invoke("plugin:window|set_size", { width: 1000, height: 660 });
  await s.invoke("plugin:window|set_position", { x: 200, y: 100 });
  await settle(s, { x: 200, y: 100, width: 1000, height: 660 });
  await s.invoke("plugin:window|toggle_maximize");
  await settle(s, { maximized: true, width: 1920 });
  await quit(s);
  assert.deepEqual(JSON.parse(readFileSync(file, "utf8")).main, {
    x: 200,
    y: 100,
    width: 1000,
    height: 660,
    maximized: true,
    fullscreen: false,
    decorated: false,
    visible: true,
  });
  s = await startPlaced(env);
  await settle(s, { maximized: true, width: 1920 });
  await s.invoke("plugin:window|toggle_maximize");
  await settle(s, { x: 200, y: 100, width: 1000, height: 660, maximized: false });
});

test("a minimised or fullscreen window keeps its normal geometry", async () => {
  const { env, file } = fresh();
  let s = await startPlaced(env);
  await s.invoke("plugin:window|set_position", { x: 40, y: 30 });
  await settle(s, { x: 40, y: 30 });
  await s.invoke("plugin:window|set_fullscreen", { value: true });
  await settle(s, { fullscreen: true, width: 1920, height: 1080 });
  await s.invoke("plugin:window|minimize");
  await s.waitFor(async () => (await s.invoke("plugin:window|is_minimized")).ok);
  await quit(s);
  const saved = JSON.parse(readFileSync(file, "utf8")).main;
  assert.deepEqual(
    { x: saved.x, y: saved.y, width: saved.width, height: saved.height, fullscreen: saved.fullscreen },
    { x: 40, y: 30, width: 1240, height: 800, fullscreen: true },
  );
  s = await startPlaced(env);
  await settle(s, { fullscreen: true });
  await s.invoke("plugin:window|set_fullscreen", { value: false });
  await settle(s, { x: 40, y: 30, width: 1240, height: 800, fullscreen: false });
});

// The host's own peak memory (its web processes apart), in MiB.
const peakMiB = (pid) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;

test("a missing, unreadable or off-screen state gives the configured geometry", async () => {
  const text = (t) => (file) => writeFileSync(file, t);
  const cases = [
    ["missing", null],
    ["not JSON", text('{"main": {"x": 1')],
    ["bad field", text(JSON.stringify({ main: { x: "1", y: 2, width: 900, height: 600 } }))],
    ["off every monitor", text(JSON.stringify({ main: { x: 4000, y: 2000, width: 1240, height: 800 } }))],
    ["larger than the screen", text(JSON.stringify({ main: { x: 0, y: 0, width: 32767, height: 32767 } }))],
    [
      "larger than the screen, maximised",
      text(JSON.stringify({ main: { x: 0, y: 0, width: 1921, height: 800, maximized: true } })),
    ],
    // Read on the main thread at start: a FIFO must not block it, nor a
    // device behind a link fill the memory, nor a link lead to a state elsewhere.
    ["a FIFO", (file) => execFileSync("mkfifo", [file])],
    ["a link to /dev/zero", (file) => symlinkSync("/dev/zero", file)],
    [
      "a link to a state elsewhere",
      (file) => {
        writeFileSync(`${file}.elsewhere`, JSON.stringify({ main: { x: 10, y: 20, width: 900, height: 600 } }));
        symlinkSync(`${file}.elsewhere`, file);
      },
    ],
    ["larger than any state", text(JSON.stringify({ main: { x: 10, y: 20, width: 900, height: 600 } }).padEnd(70000))],
  ];
  for (const [name, plant] of cases) {
    const { env, file } = fresh();
    if (plant !== null) {
      mkdirSync(join(file, ".."), { recursive: true });
      plant(file);
    }
    const s = await startPlaced(env);
    await settle(s, { ...centred, maximized: false, fullscreen: false }).catch(async () =>
      assert.fail(`${name}: ${JSON.stringify(await state(s))}`),
    );
    const peak = peakMiB(s.pids()[0]);
    assert.ok(peak < 400, `${name}: the host peaked at ${peak.toFixed(0)} MiB`);
    await s.stop();
  }
  // Off screen but with its own size: the size is kept, the window centred by the configuration.
  const { env, file } = fresh();
  mkdirSync(join(file, ".."), { recursive: true });
  writeFileSync(file, JSON.stringify({ main: { x: -3000, y: 100, width: 1100, height: 700 } }));
  const s = await startPlaced(env);
  const now = await settle(s, { width: 1100, height: 700 });
  assert.ok(now.x >= 0 && now.y >= 0, JSON.stringify(now));
});

test("a size past the screen is bounded by its work area, and what is saved starts again", async () => {
  const { env, file } = fresh();
  let s = await startPlaced(env);
  assert.deepEqual(await s.invoke("plugin:window|set_size", { width: 32767, height: 32767 }), { ok: null });
  const big = await s.waitFor(
    async () => {
      const now = await state(s);
      return now.width > 1240 && now;
    },
    { timeout: 5000 },
  );
  assert.ok(big.width <= 1920 && big.height <= 1080, JSON.stringify(big));
  assert.deepEqual(await s.invoke("plugin:window|set_size", { width: 0, height: 10 }), {
    err: "window size must be positive",
  });
  assert.equal((await s.invoke("plugin:window|is_visible", { label: "main" })).ok, true, "the host answers after");
  await quit(s);
  const saved = JSON.parse(readFileSync(file, "utf8")).main;
  assert.ok(saved.width <= 1920 && saved.height <= 1080, JSON.stringify(saved));
  s = await startPlaced(env);
  await settle(s, { width: saved.width, height: saved.height });
  await s.stop();
});

test("the widget is never saved; a restart saves the window's place and the new process takes it back", async () => {
  const { env, file, root } = fresh();
  const s = await startPlaced(env);
  await s.cmd("POST", "/window/new", { type: "window" }); // the shell makes it the widget window
  await s.waitFor(async () => (await s.invoke("plugin:window|get_all_windows")).ok.includes("widget"));
  assert.deepEqual(await s.invoke("plugin:window-state|save_window_state", { flags: 63 }), { ok: null });
  assert.deepEqual(Object.keys(JSON.parse(readFileSync(file, "utf8"))), ["main"]);
  await s.invoke("plugin:window|set_size", { width: 1000, height: 700 });
  await s.invoke("plugin:window|set_position", { x: 10, y: 10 });
  await settle(s, { x: 10, y: 10, width: 1000, height: 700 });
  const [old] = appPids(root);
  await s.execute(`window.__TRELVIK_IPC__.invoke("plugin:process|restart"); return null`).catch(() => {});
  await waitUntil(() => !alive(old), 10000, "the restart");
  const saved = JSON.parse(readFileSync(file, "utf8"));
  assert.deepEqual(Object.keys(saved), ["main"]);
  assert.deepEqual(
    { x: saved.main.x, y: saved.main.y, width: saved.main.width, height: saved.main.height },
    { x: 10, y: 10, width: 1000, height: 700 },
  );
  // The new process, outside WebDriver, read from the X server.
  const next = await waitUntil(() => appPids(root).find((p) => p !== old), 10000, "the new process");
  try {
    const main = await waitUntil(
      () =>
        windowsNamed("Trelvik", env, next).find(
          (id) => ownedBy(id, next, env) && windowRole(id, env) === "main" && isViewable(id, env),
        ),
      20000,
      "the new process's main window",
    );
    const want = { x: 10, y: 10, width: 1000, height: 700 };
    await waitUntil(() => JSON.stringify(geometry(main, env)) === JSON.stringify(want), 5000, "the saved place").catch(
      () => assert.deepEqual(geometry(main, env), want),
    );
  } finally {
    for (const p of appPids(root)) process.kill(p, "SIGTERM");
  }
});

test("the component's commands and their bad arguments", async () => {
  const { env } = fresh();
  const s = await startPlaced(env);
  assert.deepEqual(await s.invoke("plugin:window-state|filename"), { ok: ".window-state.json" });
  const flagsText = "the flags are 1 size, 2 position, 4 maximized, 8 visible, 16 decorations and 32 fullscreen";
  const cases = [
    [
      "save_window_state",
      { flags: 64 },
      `invalid args \`flags\` for command \`plugin:window-state|save_window_state\`: unknown state flags 64: ${flagsText}`,
    ],
    [
      "save_window_state",
      { flags: "all" },
      'invalid args `flags` for command `plugin:window-state|save_window_state`: invalid type: string "all", expected i64',
    ],
    [
      "restore_state",
      { flags: 3 },
      "invalid args `label` for command `plugin:window-state|restore_state`: command plugin:window-state|restore_state missing required key label",
    ],
    ["restore_state", { label: "nope", flags: 3 }, "window not found: nope"],
  ];
  for (const [cmd, args, err] of cases)
    assert.deepEqual(await s.invoke(`plugin:window-state|${cmd}`, args), { err }, cmd);
  // restore_state puts the saved position back on a window that has moved since.
  await s.invoke("plugin:window|set_position", { x: 300, y: 200 });
  await settle(s, { x: 300, y: 200 });
  assert.deepEqual(await s.invoke("plugin:window-state|save_window_state", { flags: 2 }), { ok: null });
  await s.invoke("plugin:window|set_position", { x: 500, y: 400 });
  await settle(s, { x: 500, y: 400 });
  assert.deepEqual(await s.invoke("plugin:window-state|restore_state", { label: "main", flags: 2 }), { ok: null });
  await settle(s, { x: 300, y: 200 });
});
