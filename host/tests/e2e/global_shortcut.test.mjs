// Desktop-wide shortcuts of the real binary: registration from the page, key
// presses made on the X display, and a combination another program holds.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFile } from "node:child_process";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { Session, freshEnv } from "./webdriver.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const xdotool = (...args) =>
  new Promise((resolve, reject) => execFile("xdotool", args, (e) => (e ? reject(e) : resolve())));

let s;
before(async () => {
  s = await Session.start({ env: freshEnv().env });
  await loaded();
});
after(async () => s && (await s.stop()));

async function loaded() {
  await s.waitFor(() => s.execute("return document.readyState === 'complete' && !!window.__TRELVIK_IPC__"));
  // The page registers its own show/hide shortcut (Ctrl+Alt+S by default)
  // once its data is ready; these tests drive the component alone.
  await s.waitFor(() => s.execute("const d = window.__TRELVIK_DATA__; return !!d && d.getState().ready"), { timeout: 20000 });
  await s.execute("return window.__TRELVIK_DATA__.getState().updateSettings({ globalShortcut: '' }).then(() => null)");
  await s.waitFor(async () => (await s.invoke("plugin:global-shortcut|is_registered", { shortcut: "Ctrl+Alt+S" })).ok === false);
}

const gs = (cmd, args) => s.invoke(`plugin:global-shortcut|${cmd}`, args ?? {});

/** Registers through a page channel that records every event it receives. */
function register(shortcuts) {
  return s.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__shortcutEvents = window.__shortcutEvents || [];
     const id = window.__TRELVIK_IPC__.register((e) => window.__shortcutEvents.push(e));
     window.__TRELVIK_IPC__.invoke("plugin:global-shortcut|register", { shortcuts: arguments[0], handler: id })
       .then((ok) => done({ ok }), (err) => done({ err }));`,
    [shortcuts],
  );
}

const events = () => s.execute("return window.__shortcutEvents || []");
const clearEvents = () => s.execute("window.__shortcutEvents = []; return null");

async function holdElsewhere(combination) {
  const script = fileURLToPath(new URL("./grab_key.py", import.meta.url));
  const child = spawn("/usr/bin/python3", [script, combination], { stdio: ["pipe", "pipe", "inherit"] });
  const line = await new Promise((resolve) => {
    createInterface({ input: child.stdout }).once("line", resolve);
    child.once("exit", () => resolve(null));
  });
  assert.equal(line, "grabbed", `another program could not take ${combination}`);
  return () =>
    new Promise((resolve) => {
      child.once("exit", resolve);
      child.stdin.end();
    });
}

test("a press and a release of a registered combination reach the page's channel", async () => {
  await clearEvents();
  assert.deepEqual(await register(["Ctrl+Alt+S"]), { ok: null });
  assert.deepEqual(await gs("is_registered", { shortcut: "alt+ctrl+s" }), { ok: true });
  await xdotool("key", "ctrl+alt+s");
  await s.waitFor(async () => (await events()).length >= 2);
  await sleep(200);
  assert.deepEqual(await events(), [
    { shortcut: "Ctrl+Alt+S", state: "Pressed" },
    { shortcut: "Ctrl+Alt+S", state: "Released" },
  ]);
  // The modifiers let go before the key: the release still belongs to the shortcut.
  await clearEvents();
  await xdotool("keydown", "ctrl+alt+s");
  await xdotool("keyup", "ctrl");
  await xdotool("keyup", "alt");
  await sleep(100);
  assert.deepEqual((await events()).map((e) => e.state), ["Pressed"]);
  await xdotool("keyup", "s");
  await s.waitFor(async () => (await events()).length >= 2);
  assert.deepEqual((await events()).map((e) => e.state), ["Pressed", "Released"]);
});

test("the combination works with CapsLock or NumLock on, and other combinations are not taken", async () => {
  for (const lock of ["Caps_Lock", "Num_Lock"]) {
    await clearEvents();
    await xdotool("key", lock);
    await xdotool("key", "ctrl+alt+s");
    await xdotool("key", lock);
    await s.waitFor(async () => (await events()).length >= 2);
    assert.deepEqual((await events()).map((e) => e.state), ["Pressed", "Released"], lock);
  }
  await clearEvents();
  await xdotool("key", "ctrl+alt+d", "ctrl+shift+s", "alt+s");
  await sleep(300);
  assert.deepEqual(await events(), []);
});

test("a combination held by another program is refused and nothing is registered", async () => {
  const release = await holdElsewhere("ctrl+alt+k");
  try {
    assert.deepEqual(await register(["Ctrl+Alt+J", "Ctrl+Alt+K"]), { err: "`Ctrl+Alt+K` is already taken by another program" });
    assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+J" }), { ok: false });
    assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+K" }), { ok: false });
    await clearEvents();
    await xdotool("key", "ctrl+alt+j");
    await sleep(300);
    assert.deepEqual(await events(), [], "the combination released after the refusal does not reach the page");
  } finally {
    await release();
  }
  assert.deepEqual(await register(["Ctrl+Alt+K"]), { ok: null }, "free again once the other program lets go");
  assert.deepEqual(await gs("unregister", { shortcuts: ["Ctrl+Alt+K"] }), { ok: null });
});

test("malformed arguments are refused with a clear text", async () => {
  const pre = (key, cmd) => `invalid args \`${key}\` for command \`plugin:global-shortcut|${cmd}\`: `;
  const cases = [
    ["register", { shortcuts: ["Ctrl+"], handler: 1 }, 'invalid shortcut `Ctrl+`: a part between "+" signs is empty'],
    ["register", { shortcuts: ["Q"], handler: 1 }, "invalid shortcut `Q`: only F1–F24 may be used without a modifier"],
    ["register", { shortcuts: "Ctrl+Alt+S", handler: 1 }, pre("shortcuts", "register") + 'invalid type: string "Ctrl+Alt+S", expected a sequence'],
    ["register", { shortcuts: [], handler: 1 }, pre("shortcuts", "register") + "the list of shortcuts is empty"],
    ["register", { shortcuts: ["Ctrl+Alt+Q"] }, pre("handler", "register") + "command plugin:global-shortcut|register missing required key handler"],
    ["unregister", { shortcuts: [3] }, pre("shortcuts", "unregister") + "invalid type: integer `3`, expected a string"],
    ["is_registered", { shortcut: "Hyper+X" }, "invalid shortcut `Hyper+X`: `Hyper` is not a modifier (use Ctrl, Alt, Shift or Super)"],
  ];
  for (const [cmd, args, err] of cases) assert.deepEqual(await gs(cmd, args), { err }, `${cmd} ${JSON.stringify(args)}`);
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+Q" }), { ok: false });
});

test("a reloaded page registers its shortcut again and gets the events on its new channel", async () => {
  await s.navigate("trelvik://localhost/index.html");
  await loaded();
  assert.deepEqual(await register(["Ctrl+Alt+S"]), { ok: null });
  await xdotool("key", "ctrl+alt+s");
  await s.waitFor(async () => (await events()).length >= 2);
  assert.deepEqual((await events()).map((e) => e.state), ["Pressed", "Released"]);
});

test("after unregistering, the keys reach nothing in this program", async () => {
  assert.deepEqual(await register(["Ctrl+Shift+F5"]), { ok: null });
  assert.deepEqual(await gs("unregister", { shortcuts: ["ctrl+alt+s", "Ctrl+Alt+X"] }), { ok: null });
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+S" }), { ok: false });
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Shift+F5" }), { ok: true });
  assert.deepEqual(await gs("unregister_all"), { ok: null });
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Shift+F5" }), { ok: false });
  await clearEvents();
  await xdotool("key", "ctrl+alt+s", "ctrl+shift+F5");
  await sleep(300);
  assert.deepEqual(await events(), []);
  // Released for real: another program can take them now.
  const release = await holdElsewhere("ctrl+alt+s");
  await release();
});
