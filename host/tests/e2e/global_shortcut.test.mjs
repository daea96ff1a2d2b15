// Desktop-wide shortcuts of the real binary: registration from the page, key
// presses made on the X display, and a combination another program holds.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFile } from "node:child_process";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { Program } from "../../../testkit/program.mjs";

const xdotool = (...args) =>
  new Promise((resolve, reject) => execFile("xdotool", args, (e) => (e ? reject(e) : resolve())));

let s;
before(async () => {
  s = await Program.start();
  await loaded();
});
after(async () => s && (await s.stop()));

async function loaded() {
  // The page registers its own show/hide shortcut (Ctrl+Alt+S by default)
  // once its data is ready; these tests drive the component alone.
  await s.dataReady();
  await s.execute("return window.__TRELVIK_DATA__.getState().updateSettings({ globalShortcut: '' }).then(() => null)");
  await s.waitFor(
    async () => (await s.invoke("plugin:global-shortcut|is_registered", { shortcut: "Ctrl+Alt+S" })).ok === false,
  );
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

// The page holds its own shortcut (Ctrl+Alt+S by default); the tests use others.
// Keys reach the program in the order they are typed: once the marker's
// release is in, whatever the keys before it caused is in too. Answers the
// events but the marker's.
const MARKER = "Ctrl+Alt+M";
async function settled() {
  await xdotool("key", "ctrl+alt+m");
  await s.waitFor(async () => (await events()).some((e) => e.shortcut === MARKER && e.state === "Released"));
  return (await events()).filter((e) => e.shortcut !== MARKER);
}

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
  assert.deepEqual(await register([MARKER]), { ok: null });
  assert.deepEqual(await register(["Ctrl+Alt+Y"]), { ok: null });
  assert.deepEqual(await gs("is_registered", { shortcut: "alt+ctrl+y" }), { ok: true });
  await xdotool("key", "ctrl+alt+y");
  assert.deepEqual(await settled(), [
    { shortcut: "Ctrl+Alt+Y", state: "Pressed" },
    { shortcut: "Ctrl+Alt+Y", state: "Released" },
  ]);
  // The modifiers let go before the key: the release still belongs to the
  // shortcut and comes with the key, not with the modifiers.
  await clearEvents();
  await xdotool("keydown", "ctrl+alt+y");
  await xdotool("keyup", "ctrl");
  await xdotool("keyup", "alt");
  assert.deepEqual(
    (await settled()).map((e) => e.state),
    ["Pressed"],
  );
  await xdotool("keyup", "y");
  await s.waitFor(async () => (await events()).filter((e) => e.shortcut === "Ctrl+Alt+Y").length >= 2);
  assert.deepEqual(
    (await events()).filter((e) => e.shortcut === "Ctrl+Alt+Y").map((e) => e.state),
    ["Pressed", "Released"],
  );
});

test("the combination works with CapsLock or NumLock on, and other combinations are not taken", async () => {
  for (const lock of ["Caps_Lock", "Num_Lock"]) {
    await clearEvents();
    await xdotool("key", lock);
    await xdotool("key", "ctrl+alt+y");
    await xdotool("key", lock);
    assert.deepEqual(
      (await settled()).map((e) => e.state),
      ["Pressed", "Released"],
      lock,
    );
  }
  await clearEvents();
  await xdotool("key", "ctrl+alt+d", "ctrl+shift+y", "alt+y");
  assert.deepEqual(await settled(), []);
});

test("a combination held by another program is refused and nothing is registered", async () => {
  const release = await holdElsewhere("ctrl+alt+k");
  try {
    assert.deepEqual(await register(["Ctrl+Alt+J", "Ctrl+Alt+K"]), {
      err: "`Ctrl+Alt+K` is already taken by another program",
    });
    assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+J" }), { ok: false });
    assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+K" }), { ok: false });
    await clearEvents();
    await xdotool("key", "ctrl+alt+j");
    assert.deepEqual(await settled(), [], "the combination released after the refusal does not reach the page");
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
    ["register", { shortcuts: ["Q"], handler: 1 }, "invalid shortcut `Q`: a key needs a modifier (Ctrl, Alt or Super)"],
    [
      "register",
      { shortcuts: "Ctrl+Alt+Y", handler: 1 },
      pre("shortcuts", "register") + 'invalid type: string "Ctrl+Alt+Y", expected a sequence',
    ],
    ["register", { shortcuts: [], handler: 1 }, pre("shortcuts", "register") + "the list of shortcuts is empty"],
    [
      "register",
      { shortcuts: ["Ctrl+Alt+Q"] },
      pre("handler", "register") + "command plugin:global-shortcut|register missing required key handler",
    ],
    ["unregister", { shortcuts: [3] }, pre("shortcuts", "unregister") + "invalid type: integer `3`, expected a string"],
    [
      "is_registered",
      { shortcut: "Hyper+X" },
      "invalid shortcut `Hyper+X`: `Hyper` is not a modifier (use Ctrl, Alt, Shift or Super)",
    ],
  ];
  for (const [cmd, args, err] of cases)
    assert.deepEqual(await gs(cmd, args), { err }, `${cmd} ${JSON.stringify(args)}`);
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+Q" }), { ok: false });
});

// Grabbed, these keys were taken from whatever program the user typed in.
test("Shift alone and the keys of other programs and the desktop are refused, and typing elsewhere reaches nothing", async () => {
  const typing = (k) => ({
    err: `invalid shortcut \`${k}\`: with Shift alone it would take the key from typing in other programs; add Ctrl, Alt or Super`,
  });
  const programs = (k) => ({
    err: `invalid shortcut \`${k}\`: it is a shortcut other programs use themselves (Ctrl or Ctrl+Shift with a letter, a digit, Tab, Space or an editing key)`,
  });
  const desktop = (k) => ({
    err: `invalid shortcut \`${k}\`: it is one of the desktop's own shortcuts (switching, closing or locking windows, the consoles)`,
  });
  const alone = (k) => ({
    err: `invalid shortcut \`${k}\`: a function key alone is used by other programs; add Ctrl, Alt or Super`,
  });
  const cases = [
    ["Shift+H", typing],
    ["Shift+W", typing],
    ["shift+1", typing],
    ["Shift+Space", typing],
    ["Shift+Insert", typing],
    ["Ctrl+C", programs],
    ["Ctrl+V", programs],
    ["Ctrl+Shift+Z", programs],
    ["Ctrl+A", programs],
    ["Ctrl+S", programs],
    ["Ctrl+W", programs],
    ["Ctrl+Q", programs],
    ["Ctrl+T", programs],
    ["Ctrl+F", programs],
    ["Ctrl+Tab", programs],
    ["Ctrl+Space", programs],
    ["Alt+Tab", desktop],
    ["Alt+F4", desktop],
    ["Super+L", desktop],
    ["Ctrl+Alt+Delete", desktop],
    ["F1", alone],
    ["F5", alone],
    ["F10", alone],
    ["F11", alone],
  ];
  for (const [k, err] of cases) {
    assert.deepEqual(await register([k]), err(k), k);
    assert.deepEqual(await gs("is_registered", { shortcut: k }), err(k), k);
  }
  // One refused in a list registers none of the list.
  assert.deepEqual(await register(["Ctrl+Alt+H", "Shift+H"]), typing("Shift+H"));
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+H" }), { ok: false });
  await clearEvents();
  await xdotool("type", "Hello World 42!");
  await xdotool("key", "ctrl+c", "ctrl+v", "shift+Insert");
  assert.deepEqual(await settled(), []);
  for (const k of ["Shift+F5", "Ctrl+Alt+Shift+H", "Super+V", "Ctrl+Alt+C"]) {
    assert.deepEqual(await register([k]), { ok: null }, k);
  }
  assert.deepEqual(await gs("unregister_all"), { ok: null });
  assert.deepEqual(await register([MARKER]), { ok: null });
});

test("a reloaded page registers its shortcut again and gets the events on its new channel", async () => {
  await s.navigate("trelvik://localhost/index.html");
  await loaded();
  assert.deepEqual(await register([MARKER]), { ok: null });
  assert.deepEqual(await register(["Ctrl+Alt+Y"]), { ok: null });
  await xdotool("key", "ctrl+alt+y");
  assert.deepEqual(
    (await settled()).map((e) => e.state),
    ["Pressed", "Released"],
  );
});

test("after unregistering, the keys reach nothing in this program", async () => {
  assert.deepEqual(await register(["Ctrl+Shift+F5"]), { ok: null });
  assert.deepEqual(await gs("unregister", { shortcuts: ["ctrl+alt+y", "Ctrl+Alt+X"] }), { ok: null });
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Alt+Y" }), { ok: false });
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Shift+F5" }), { ok: true });
  assert.deepEqual(await gs("unregister_all"), { ok: null });
  assert.deepEqual(await gs("is_registered", { shortcut: "Ctrl+Shift+F5" }), { ok: false });
  assert.deepEqual(await register([MARKER]), { ok: null });
  await clearEvents();
  await xdotool("key", "ctrl+alt+y", "ctrl+shift+F5");
  assert.deepEqual(await settled(), []);
  // Released for real: another program can take them now.
  const release = await holdElsewhere("ctrl+alt+y");
  await release();
});
