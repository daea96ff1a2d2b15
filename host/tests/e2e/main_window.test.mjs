// The main window's life on the real binary: the launch flag, the delayed
// show, close to the tray and quitting by closing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdirSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { BINARY, Program, VERSION, freshEnv } from "../../../testkit/program.mjs";
import { ownDisplay, waitUntil, windowRole, windowsNamed } from "../../../testkit/x11.mjs";
import { startTrayHost, waitUntilIconShown } from "./tray_host.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function visible(s) {
  const r = await s.invoke("plugin:window|is_visible", { label: "main" });
  return r.ok;
}

test("with --hidden the window stays hidden and the flag is reported", async () => {
  const s = await Program.start({ args: ["--hidden"], ready: "ipc" });
  try {
    assert.deepEqual(await s.invoke("launched_hidden"), { ok: true });
    await sleep(5000); // past the delayed show
    assert.equal(await visible(s), false);
    assert.deepEqual(await s.invoke("open_main"), { ok: null });
    assert.equal(await visible(s), true);
  } finally {
    await s.stop();
  }
});

test("--help and --version print, and an unknown option is refused, before anything starts", () => {
  const cases = [
    [["--help"], 0, "stdout", /^Usage: trelvik \[--hidden\]\n[\s\S]*--hidden .*\n[\s\S]*--version .*\n[\s\S]*--help /],
    // The kind of build after the version: this one has the test switches.
    [
      ["--version"],
      0,
      "stdout",
      new RegExp(`^Trelvik ${VERSION.replaceAll(".", "\\.")} \\(test build, self-updating\\)\n$`),
    ],
    // Only the exact word is the launch flag.
    [["--hidden=1"], 2, "stderr", /^trelvik: unknown option '--hidden=1'\nTry 'trelvik --help'/],
    [["-hidden"], 2, "stderr", /unknown option '-hidden'/],
    [["--hidden", "--bogus", "--help"], 2, "stderr", /unknown option '--bogus'/],
  ];
  for (const [args, status, stream, text] of cases) {
    const { env, root } = freshEnv();
    delete env.DISPLAY; // nothing of the desktop is needed, nor reached
    const r = spawnSync(BINARY, args, { env, encoding: "utf8", timeout: 15000 });
    assert.equal(r.status, status, `${args}: ${r.stderr}`);
    assert.match(r[stream], text, args.join(" "));
    assert.equal(r[stream === "stdout" ? "stderr" : "stdout"], "", args.join(" "));
    assert.deepEqual(readdirSync(join(root, "data")), [], `${args}: the data folder was touched`);
    assert.deepEqual(readdirSync(join(root, "run")), [], `${args}: an instance was claimed`);
  }
});

test("the main window is frameless, centred at 1240 x 800 and no smaller than 980 x 620", async () => {
  const s = await Program.start({ ready: "ipc" });
  try {
    await s.waitFor(() => visible(s), { timeout: 8000 });
    // By role: the day's plan may be showing in the toast window, named the same.
    const id = windowsNamed("Trelvik").find((w) => windowRole(w) === "main");
    const info = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
    const num = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    assert.equal(num("Width"), 1240);
    assert.equal(num("Height"), 800);
    const root = execFileSync("xwininfo", ["-root"], { encoding: "utf8" });
    const rootW = Number(root.match(/Width:\s+(\d+)/)[1]);
    const rootH = Number(root.match(/Height:\s+(\d+)/)[1]);
    assert.equal(num("Absolute upper-left X"), Math.floor((rootW - 1240) / 2));
    assert.equal(num("Absolute upper-left Y"), Math.floor((rootH - 800) / 2));
    const props = execFileSync("xprop", ["-id", id], { encoding: "utf8" });
    assert.match(props, /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0/); // decorations off
    assert.match(props, /program specified minimum size: 980 by 620/);
    assert.match(props, /WM_NAME\(STRING\) = "Trelvik"/);
  } finally {
    await s.stop();
  }
});

test("closing hides to the tray while close-to-tray is on, and quits with 0 when it is off", async () => {
  // Hidden only into an icon that a tray host shows.
  const host = await startTrayHost();
  const s = await Program.start({ recordExit: true });
  try {
    await s.ipcReady();
    await s.waitFor(() => visible(s), { timeout: 8000 });
    await waitUntilIconShown(s);
    assert.deepEqual(await s.invoke("plugin:window|close", { label: "main" }), { ok: null });
    assert.equal(await visible(s), false);
    assert.equal(s.exitCode(), null); // still running
    assert.deepEqual(await s.invoke("open_main"), { ok: null });
    assert.equal(await visible(s), true);
    assert.deepEqual(await s.invoke("set_close_to_tray", { value: false }), { ok: null });
    await s.invoke("plugin:window|close", { label: "main" }).catch(() => undefined);
    const code = await s.waitFor(() => s.exitCode() !== null && { code: s.exitCode() });
    assert.deepEqual(code, { code: 0 });
  } finally {
    await s.stop();
    await host.stop();
  }
});

test("toggle_main hides a window in front and brings it back", async () => {
  const s = await Program.start({ ready: "ipc" });
  try {
    await s.waitFor(() => visible(s), { timeout: 8000 });
    await s.waitFor(async () => (await s.invoke("plugin:window|is_focused", { label: "main" })).ok);
    await s.invoke("toggle_main");
    assert.equal(await visible(s), false);
    await s.invoke("toggle_main");
    assert.equal(await visible(s), true);
  } finally {
    await s.stop();
  }
});

// Holds the database locked, so the page's store cannot load and the page
// does not show the window itself: the host's delayed show is what shows it.
async function lockDatabase(env) {
  const dir = join(env.XDG_DATA_HOME, "ru.qorv.trelvik");
  mkdirSync(dir, { recursive: true });
  const script =
    "import sqlite3,sys,time\n" +
    "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n" +
    "c.execute('BEGIN EXCLUSIVE')\nprint('locked',flush=True)\ntime.sleep(120)\n";
  const p = spawn("/usr/bin/python3", ["-c", script, join(dir, "trelvik.db")], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise((resolve, reject) => {
    p.stdout.on("data", (d) => String(d).includes("locked") && resolve());
    p.on("exit", () => reject(new Error("the lock holder ended")));
  });
  return p;
}

test("the delayed show leaves the focus with the window in use", async () => {
  // A window manager, which gives new windows the focus unless told not to.
  const display = await ownDisplay(process.env);
  const { env } = freshEnv({ display });
  const lock = await lockDatabase(env);
  const other = spawn("xmessage", ["-name", "in-use", "-title", "in-use", "a window in use"], { env, stdio: "ignore" });
  let s;
  try {
    const [otherId] = await waitUntil(
      () => windowsNamed("in-use", env).length && windowsNamed("in-use", env),
      10000,
      "the other window",
    );
    s = await Program.start({ env, ready: "ipc" });
    execFileSync("xdotool", ["windowactivate", "--sync", otherId], { env });
    await s.waitFor(() => visible(s), { timeout: 10000 });
    // A focus change asked for with the show is under way by the time the
    // window is mapped and its page has answered again.
    await s.execute("return 1");
    const active = execFileSync("xdotool", ["getactivewindow"], { env, encoding: "utf8" }).trim();
    assert.equal(active, otherId);
    assert.deepEqual(await s.invoke("plugin:window|is_focused", { label: "main" }), { ok: false });
  } finally {
    await s?.stop();
    other.kill();
    lock.kill();
    display.stop();
  }
});
