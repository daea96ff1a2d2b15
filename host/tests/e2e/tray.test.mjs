// The tray icon of the real binary, as a desktop's tray host sees it: its
// registration, properties and menu, and what its clicks do.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { isDeepStrictEqual } from "node:util";
import { Program, freshEnv } from "../../../testkit/program.mjs";
import { ownDisplay, waitUntil, windowRole, windowsNamed } from "../../../testkit/x11.mjs";
import { iconShownSays, startTrayHost, waitUntilIconShown } from "./tray_host.mjs";

// Started until the window is shown: the page sends its own tray labels just
// before it shows the window, so once it is shown those labels can no longer
// overwrite a test's.

const visible = async (s) => (await s.invoke("plugin:window|is_visible", {})).ok;

test("without a tray host the program runs, and its icon appears when a host starts later", async () => {
  const s = await Program.start({ ready: "shown" });
  let host;
  try {
    assert.deepEqual(await s.invoke("set_tray_tooltip", { text: "Trelvik" }), { ok: null });
    host = await startTrayHost();
    const service = await host.waitForItem(5000);
    assert.match(service, /^org\.kde\.StatusNotifierItem-\d+-\d+$/);
    assert.equal((await host.props()).Id, "tray");
  } finally {
    await host?.stop();
    await s.stop();
  }
});

// Presses an element of the page the way a person does; tabs switch on the press.
function press(s, selector, text) {
  return s.execute(
    `const [sel, text] = arguments;
     const el = [...document.querySelectorAll(sel)].find((e) => e.textContent.trim() === text || e.getAttribute("aria-label") === text);
     if (!el) return false;
     el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
     el.click();
     return true;`,
    [selector, text],
  );
}

const TRAY_MISSING = "Трей недоступен: ";
const AUTOSTART_TRAY_MISSING = "Трей недоступен, поэтому при входе в систему окно открывается свёрнутым";
// The first text of the page that starts with one of `starts`.
const textSays = (s, ...starts) =>
  s.execute(
    `return [...document.querySelectorAll("*")]
       .filter((e) => e.children.length === 0)
       .map((e) => e.textContent)
       .find((t) => arguments[0].some((start) => t.startsWith(start))) ?? null`,
    [starts],
  );
// The hints under the settings' close-to-tray and autostart switches.
const trayTextSays = (s) => textSays(s, "Крестик прячет окно", TRAY_MISSING);
const autostartTextSays = (s) => textSays(s, "Приложение стартует свёрнутым в трей", AUTOSTART_TRAY_MISSING);

// A window manager, so the window's state is as on a desktop.
test("the close hides the window only while a tray host shows the icon, and quits otherwise", async () => {
  const display = await ownDisplay(freshEnv().env);
  const s = await Program.start({ env: display.env, recordExit: true, ready: "shown" });
  let host;
  try {
    assert.deepEqual(iconShownSays(s), []);
    assert.ok(await press(s, "button", "Настройки"));
    await s.waitFor(() => press(s, '[role="tab"]', "Система"));
    // No tray host: the settings say why the close quits, and where a start with the desktop goes.
    await s.waitFor(async () => (await trayTextSays(s))?.startsWith(TRAY_MISSING));
    assert.match(await autostartTextSays(s), new RegExp(`^${AUTOSTART_TRAY_MISSING}`));

    host = await startTrayHost();
    await waitUntilIconShown(s);
    await s.waitFor(async () => (await trayTextSays(s))?.startsWith("Крестик прячет окно"));
    assert.equal(await autostartTextSays(s), "Приложение стартует свёрнутым в трей.");
    assert.deepEqual(await s.invoke("plugin:window|close", { label: "main" }), { ok: null });
    await s.waitFor(async () => (await visible(s)) === false, { timeout: 5000 });

    // The tray host leaves while the window is hidden in it: the window comes back.
    await host.stop();
    host = null;
    await s.waitFor(() => visible(s), { timeout: 5000 });
    await s.waitFor(async () => (await trayTextSays(s))?.startsWith(TRAY_MISSING));

    await s.invoke("plugin:window|close", { label: "main" }).catch(() => undefined); // it may end first
    await waitUntil(() => s.exitCode() !== null, 15000, "the program to quit");
    assert.equal(s.exitCode(), 0);
  } finally {
    await s.stop();
    await host?.stop();
    display.stop();
  }
});

describe("with a tray host", () => {
  let host, s, service;
  before(async () => {
    host = await startTrayHost();
    s = await Program.start({ ready: "shown" });
    service = await host.waitForItem();
  });
  after(async () => {
    await s?.stop();
    await host?.stop();
  });

  test("the icon shows the product name, a drawn picture and a menu that opens on the right click only", async () => {
    const p = await host.props();
    assert.equal(p.Id, "tray");
    assert.equal(p.Title, "Trelvik");
    assert.equal(p.Status, "Active");
    // The page soon puts what runs now and next under the name.
    assert.equal(p.ToolTip.title.split("\n")[0], "Trelvik");
    assert.equal(p.ItemIsMenu, false);
    assert.equal(p.Menu, "/MenuBar");
    const sizes = Object.fromEntries(p.IconPixmap.map(([w, h, n]) => [`${w}x${h}`, n]));
    assert.equal(sizes["32x32"], 32 * 32 * 4);
    assert.ok(sizes["16x16"] && sizes["64x64"], JSON.stringify(sizes));
  });

  test("the menu has open, widget, a separator and quit with the start-up labels", async () => {
    const menu = await host.menu();
    assert.deepEqual(
      menu.map((i) => (i.type === "separator" ? "---" : i.label)),
      ["Открыть", "Мини-виджет", "---", "Выход"],
    );
    assert.ok(menu.every((i) => i.enabled && i.visible));
  });

  test("set_tray_labels and set_tray_tooltip reach the tray host", async () => {
    assert.deepEqual(await s.invoke("set_tray_labels", { open: "Open", widget: "Mini_widget", quit: "Quit" }), {
      ok: null,
    });
    await s.waitFor(async () => (await host.menu())[0].label === "Open");
    assert.deepEqual(
      (await host.menu()).map((i) => i.label),
      ["Open", "Mini__widget", "", "Quit"], // an underscore is not taken for a mnemonic
    );
    const tip = "Trelvik\nСейчас: <b>Лекция</b> до 11:30\nДалее: Семинар в 12:00";
    assert.deepEqual(await s.invoke("set_tray_tooltip", { text: tip }), { ok: null });
    await s.waitFor(async () => (await host.props()).ToolTip.title === tip);
    assert.deepEqual(await s.invoke("set_tray_tooltip", { text: "" }), { ok: null });
    await s.waitFor(async () => (await host.props()).ToolTip.title === "");
    assert.deepEqual(await s.invoke("set_tray_labels", { open: "Открыть", widget: "Мини-виджет", quit: "Выход" }), {
      ok: null,
    });
    await s.waitFor(async () => (await host.menu())[0].label === "Открыть");
  });

  test("a left click and the open item show the hidden main window; other clicks do not", async () => {
    for (const show of [() => host.activate(), () => host.click("open")]) {
      assert.deepEqual(await s.invoke("plugin:window|hide", {}), { ok: null });
      await s.waitFor(async () => !(await visible(s)));
      // Each click is answered after the program has acted on it on its main
      // thread, so a show it caused would be done by the time this asks.
      await host.contextMenu();
      await host.secondaryActivate();
      assert.equal(await visible(s), false, "a right or middle click leaves the window hidden");
      await show();
      await s.waitFor(() => visible(s), { timeout: 5000 });
    }
    await host.activate(); // while shown: it stays shown, no toggle
    assert.equal(await visible(s), true);
  });

  test("quit from the menu ends the program", async () => {
    await host.click("quit");
    await host.waitForGone(service, 10000);
  });
});

// What the window manager and the task bar know of the main window.
function mainWindowState(env) {
  const id = windowsNamed("Trelvik", env).find((w) => windowRole(w, env) === "main");
  if (!id) return null;
  const xprop = (...args) => execFileSync("xprop", args, { env, encoding: "utf8" });
  const own = xprop("-id", id, "WM_STATE", "_NET_WM_STATE");
  const listed = xprop("-root", "_NET_CLIENT_LIST")
    .split(/[\s,=]+/)
    .filter((w) => w.startsWith("0x"))
    .map(Number);
  return {
    iconic: /window state: Iconic/.test(own),
    hidden: own.includes("_NET_WM_STATE_HIDDEN"),
    inTaskBar: listed.includes(Number(id)) && !own.includes("_NET_WM_STATE_SKIP_TASKBAR"),
  };
}

const TRAY_WAIT_SAID = /tray: (no tray host shows the icon|a hidden start with the icon shown stays in the tray)/;

test("a hidden start that no tray host shows is minimised in the task bar; one with a tray host stays hidden", async () => {
  for (const withHost of [false, true]) {
    const display = await ownDisplay(freshEnv().env);
    let host = withHost ? await startTrayHost() : null;
    // The test build's shorter wait for a tray host.
    const env = { ...display.env, TRELVIK_TRAY_WAIT_MS: "1500" };
    const s = await Program.start({ env, args: ["--hidden"], ready: "ipc" });
    try {
      if (withHost) {
        // What the program decided once the wait was over.
        const [, said] = await s.waitFor(() => s.log.match(TRAY_WAIT_SAID), { timeout: 15000 });
        assert.equal(said, "a hidden start with the icon shown stays in the tray");
        assert.equal(await visible(s), false);
        assert.equal(mainWindowState(env)?.iconic ?? false, false);
        continue;
      }
      const want = { iconic: true, hidden: true, inTaskBar: true };
      await waitUntil(() => isDeepStrictEqual(mainWindowState(env), want), 15000, "the window minimised").catch((e) => {
        throw new Error(`${e.message}: ${JSON.stringify(mainWindowState(env))}`);
      });
      assert.deepEqual(await s.invoke("plugin:window|is_minimized", { label: "main" }), { ok: true });
      // A tray host that comes later leaves the window where it is.
      host = await startTrayHost();
      await waitUntilIconShown(s);
      assert.deepEqual(mainWindowState(env), want);
      assert.equal(await visible(s), true);
    } finally {
      await s.stop();
      await host?.stop();
      display.stop();
    }
  }
});
