// The main window's life on the real binary: the launch flag, the delayed
// show, close to the tray and quitting by closing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Session, freshEnv } from "./webdriver.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ready = (s) => s.waitFor(() => s.execute("return document.readyState === 'complete' && !!window.__TRELVIK_IPC__"));

async function visible(s) {
  const r = await s.invoke("plugin:window|is_visible", { label: "main" });
  return r.ok;
}

test("with --hidden the window stays hidden and the flag is reported", async () => {
  const s = await Session.start({ args: ["--hidden"] });
  try {
    await ready(s);
    assert.deepEqual(await s.invoke("launched_hidden"), { ok: true });
    await sleep(5000); // past the delayed show
    assert.equal(await visible(s), false);
    assert.deepEqual(await s.invoke("open_main"), { ok: null });
    assert.equal(await visible(s), true);
  } finally {
    await s.stop();
  }
});

test("an argument that only begins with --hidden is not the flag", async () => {
  const s = await Session.start({ args: ["--hidden=1", "-hidden"] });
  try {
    await ready(s);
    assert.deepEqual(await s.invoke("launched_hidden"), { ok: false });
    await s.waitFor(() => visible(s), { timeout: 8000 });
  } finally {
    await s.stop();
  }
});

test("the main window is frameless, centred at 1240 x 800 and no smaller than 980 x 620", async () => {
  const s = await Session.start();
  try {
    await ready(s);
    await s.waitFor(() => visible(s), { timeout: 8000 });
    const id = execFileSync("xdotool", ["search", "--name", "^Trelvik$"], { encoding: "utf8" }).trim().split("\n").pop();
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
  const s = await Session.start({ recordExit: true });
  try {
    await ready(s);
    await s.waitFor(() => visible(s), { timeout: 8000 });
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
  }
});

test("toggle_main hides a window in front and brings it back", async () => {
  const s = await Session.start();
  try {
    await ready(s);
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
