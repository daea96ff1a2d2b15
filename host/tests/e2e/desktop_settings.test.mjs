// The settings that reach the desktop, on the real binary: the theme
// without a reload, the tray tooltip over a tray host, the recorded global
// shortcut pressed on the X display, start at login from the settings
// screen, and the close button quitting once close-to-tray is off.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Program } from "../../../testkit/program.mjs";
import { startTrayHost } from "./tray_host.mjs";

const xdotool = (...args) =>
  new Promise((resolve, reject) => execFile("xdotool", args, (e) => (e ? reject(e) : resolve())));

let host, s, env;
before(async () => {
  host = await startTrayHost();
  s = await Program.start({ recordExit: true, ready: "data" });
  ({ env } = s);
  await s.waitUntilShown();
  await host.waitForItem();
  // Marks this document: a reload would lose it.
  await s.execute("window.__sameDocument = true; return null");
});
after(async () => {
  await s?.stop();
  await host?.stop();
});

const settings = (patch) =>
  s.execute("return window.__TRELVIK_DATA__.getState().updateSettings(arguments[0]).then(() => null)", [patch]);
const setting = (key) => s.execute("return window.__TRELVIK_DATA__.getState().settings[arguments[0]]", [key]);
const visible = async () => (await s.invoke("plugin:window|is_visible", { label: "main" })).ok;

// Presses an element of the page the way a person does; tabs switch on the press.
function press(selector, text) {
  return s.execute(
    `const [sel, text] = arguments;
     const el = [...document.querySelectorAll(sel)].find((e) => text === null || e.textContent.trim() === text || e.getAttribute("aria-label") === text);
     if (!el) return false;
     el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
     el.click();
     return true;`,
    [selector, text ?? null],
  );
}

test("switching the theme changes the open window without a reload", async () => {
  for (const theme of ["light", "dark"]) {
    await settings({ theme });
    await s.waitFor(async () => (await s.execute("return document.documentElement.dataset.theme")) === theme);
    assert.equal(await s.execute("return localStorage.getItem('trelvik.theme')"), theme);
  }
  assert.equal(await s.execute("return window.__sameDocument === true"), true);
});

test("the tray tooltip shows the product name and the current event", async () => {
  // Of several events on now the tooltip names the one begun first: this one
  // began the evening before, ahead of any sample event of the day.
  await s.execute(
    `const d = window.__TRELVIK_DATA__.getState();
     const pad = (n) => String(n).padStart(2, "0");
     const text = (t) => t.getFullYear() + "-" + pad(t.getMonth() + 1) + "-" + pad(t.getDate()) + "T" + pad(t.getHours()) + ":" + pad(t.getMinutes());
     const now = Date.now();
     const schedule = d.schedules.find((x) => x.visible);
     return d.saveEvent({ ...d.events[0], id: undefined, scheduleId: schedule.id, title: "Проверка подсказки", allDay: false,
       recurrence: { type: "none" }, exceptions: [], done: [], summaries: {},
       start: text(new Date(now - 20 * 3600000)), end: text(new Date(now + 120 * 60000)) }).then(() => null);`,
  );
  const tip = await s.waitFor(
    async () => {
      const t = (await host.props()).ToolTip.title;
      return t.includes("Проверка подсказки") && t;
    },
    { timeout: 15000 },
  );
  assert.match(tip, /^Trelvik\nСейчас: Проверка подсказки до \d\d:\d\d/);
});

// From the press to the release the key grab holds the keyboard, which GTK
// counts as the window losing the focus; the window in front must still be
// hidden on the press. The keys are held down until the window has toggled.
test("the recorded shortcut toggles the main window from the X display", async () => {
  assert.ok(await press("button", "Настройки"));
  await s.waitFor(() => press('[role="tab"]', "Система"));
  await s.waitFor(() => press("button", "Показать или скрыть окно"));
  await s.waitFor(async () => await s.execute("return document.body.textContent.includes('Нажмите сочетание…')"));
  await s.execute(
    `window.dispatchEvent(new KeyboardEvent("keydown", { code: "KeyJ", key: "j", ctrlKey: true, altKey: true, bubbles: true, cancelable: true })); return null`,
  );
  await s.waitFor(async () => (await setting("globalShortcut")) === "Ctrl+Alt+J");
  await s.waitFor(
    async () => (await s.invoke("plugin:global-shortcut|is_registered", { shortcut: "Ctrl+Alt+J" })).ok === true,
  );
  // The shortcut hides a window in front (and otherwise brings it there).
  await s.invoke("open_main");
  await s.waitFor(async () => (await s.invoke("plugin:window|is_focused", { label: "main" })).ok === true);
  await xdotool("keydown", "ctrl+alt+j");
  await s.waitFor(async () => (await visible()) === false);
  await xdotool("keyup", "ctrl+alt+j");
  await xdotool("keydown", "ctrl+alt+j");
  await s.waitFor(async () => (await visible()) === true);
  await xdotool("keyup", "ctrl+alt+j");
});

test("start at login writes and removes the autostart entry", async () => {
  const entry = join(env.XDG_CONFIG_HOME, "autostart", "ru.qorv.trelvik.desktop");
  assert.equal(existsSync(entry), false);
  assert.ok(await press("button", "Запускать при входе в систему"));
  await s.waitFor(async () => (await setting("autostart")) === true);
  assert.match(readFileSync(entry, "utf8"), /^Exec=.* --hidden$/m);
  assert.ok(await press("button", "Запускать при входе в систему"));
  await s.waitFor(async () => (await setting("autostart")) === false);
  assert.equal(existsSync(entry), false);
});

test("a stored shortcut that other programs keep says why at start, not that another app took it", async () => {
  await settings({ globalShortcut: "Ctrl+S" });
  await s.execute("location.reload(); return null");
  await s.dataReady();
  const said = await s.waitFor(
    async () => {
      const text = await s.execute("return document.body.innerText");
      return text.includes("Ctrl+S занято самими программами") && text;
    },
    { timeout: 10000 },
  );
  assert.ok(!said.includes("занято другим приложением"), said);
  await settings({ globalShortcut: "Ctrl+Alt+S" });
});

test("a language switched on the settings screen reloads the window onto the settings screen", async () => {
  const heading = () => s.execute(`return document.querySelector("h1")?.textContent ?? null`);
  await s.waitFor(() => press("button", "Настройки"));
  for (const [choice, title, tab] of [
    ["English", "Settings", "Общие"],
    ["Русский", "Настройки", "General"],
  ]) {
    await s.waitFor(() => press('[role="tab"]', tab));
    await s.waitFor(() => press('[role="radio"]', choice));
    // The reload starts in the chosen language, on the same screen.
    await s.waitFor(async () => (await s.execute("return window.__sameDocument === true").catch(() => true)) === false);
    await s.dataReady();
    await s.waitFor(async () => (await heading()) === title);
    await s.execute("window.__sameDocument = true; return null");
  }
  await s.waitFor(() => press('[role="tab"]', "Система")); // where the next test's switch is
});

test("with close-to-tray off the close button quits", async () => {
  assert.ok(await press("button", "Сворачивать в трей при закрытии"));
  await s.waitFor(async () => (await setting("trayMode")) === false);
  await press("button", "Закрыть").catch(() => undefined); // the program may end before the driver hears back
  const code = await s.waitFor(() => s.exitCode() !== null && { code: s.exitCode() }, { timeout: 15000 });
  assert.deepEqual(code, { code: 0 });
});
