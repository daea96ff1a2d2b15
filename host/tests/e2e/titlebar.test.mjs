// The page's own title bar on the real binary: its window buttons minimise,
// maximise (and restore) and close to the tray; its bar drags and maximises.
// Needs a window manager, so the program gets a display of its own.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Session, freshEnv } from "./webdriver.mjs";
import { ownDisplay, sleep, waitUntil, windowsNamed } from "./native.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

let display;
let s;

before(async () => {
  display = await ownDisplay(freshEnv().env);
  s = await Session.start({ env: display.env });
  await s.waitFor(() => s.execute("return !!document.querySelector('button[aria-label=\"Свернуть\"]')"), { timeout: 15000 });
  await s.waitUntilShown();
});

after(async () => {
  await s?.stop();
  display?.stop();
});

async function element(css) {
  return { [ELEMENT]: Object.values(await s.cmd("POST", "/element", { using: "css selector", value: css }))[0] };
}

async function clickButton(label) {
  const el = await element(`button[aria-label="${label}"]`);
  await s.cmd("POST", `/element/${el[ELEMENT]}/click`, {});
}

const isMaximized = async () => (await s.invoke("plugin:window|is_maximized", { label: "main" })).ok;
const isVisible = async () => (await s.invoke("plugin:window|is_visible", { label: "main" })).ok;

function netState() {
  // GTK names its hidden client leader too; the managed window comes last.
  const id = windowsNamed("Trelvik", display.env).pop();
  return execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { env: display.env, encoding: "utf8" });
}

test("the window buttons exist only inside the desktop shell and carry their names", async () => {
  const labels = await s.execute(
    "return [...document.querySelectorAll('[data-drag-region] button[aria-label]')].map((b) => b.getAttribute('aria-label'))",
  );
  assert.deepEqual(labels.slice(-3), ["Свернуть", "Развернуть", "Закрыть"]);
});

test("maximise toggles the window and the button shows the state after the resize", async () => {
  await clickButton("Развернуть");
  await waitUntil(isMaximized, 5000, "maximised");
  await s.waitFor(() => s.execute("return document.querySelector('button[aria-label=\"Развернуть\"]').hasAttribute('data-maximized')"));
  await clickButton("Развернуть");
  await waitUntil(async () => !(await isMaximized()), 5000, "restored");
  await s.waitFor(() => s.execute("return !document.querySelector('button[aria-label=\"Развернуть\"]').hasAttribute('data-maximized')"));
});

// Open defect: the double click no longer maximises on the real binary (the
// maximise button still does); kept running as a to-do until it is found.
test("a double click on the bar maximises; the product name drags too", { todo: "a double click on the bar no longer maximises the window" }, async () => {
  const name = await element("span[data-drag-region]");
  const down = { type: "pointerDown", button: 0 };
  const up = { type: "pointerUp", button: 0 };
  await s.cmd("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", origin: name, x: 0, y: 0 }, down, up, down, up] }],
  });
  await s.cmd("DELETE", "/actions");
  await waitUntil(isMaximized, 5000, "maximised by a double click");
  await clickButton("Развернуть");
  await waitUntil(async () => !(await isMaximized()), 5000, "restored");
});

test("minimise hides the window in the window manager's sense", async () => {
  await clickButton("Свернуть");
  await waitUntil(() => netState().includes("_NET_WM_STATE_HIDDEN"), 5000, "minimised");
  assert.deepEqual(await s.invoke("open_main"), { ok: null });
  await waitUntil(() => !netState().includes("_NET_WM_STATE_HIDDEN"), 5000, "shown again");
});

test("close hides the window to the tray; the page keeps running", async () => {
  await s.execute("window.__ticks = 0; setInterval(() => window.__ticks++, 100)");
  // Clicked from the page: the driver's own click waits for a frame after the
  // event, and a hidden web view draws none.
  await s.execute("document.querySelector('button[aria-label=\"Закрыть\"]').click()");
  await waitUntil(async () => (await isVisible()) === false, 5000, "hidden");
  // The page's timers keep their pace while it is hidden in the tray.
  const before = await s.execute("return window.__ticks");
  await sleep(1000);
  const ticks = (await s.execute("return window.__ticks")) - before;
  assert.ok(ticks >= 7, `a 100 ms timer fired ${ticks} times in a second while hidden`);
  assert.deepEqual(await s.invoke("open_main"), { ok: null });
  await waitUntil(isVisible, 5000, "shown again");
});
