// The page's own title bar on the real binary: its window buttons minimise,
// maximise (and restore) and close to the tray; its bar drags the window and
// maximises it on a double click.
// Needs a window manager, so the program gets a display of its own.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Program, freshEnv } from "../../../testkit/program.mjs";
import { geometry, ownDisplay, sleep, waitUntil, windowsNamed } from "../../../testkit/x11.mjs";
import { startTrayHost, waitUntilIconShown } from "./tray_host.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

let display;
let s;
let host;

before(async () => {
  display = await ownDisplay(freshEnv().env);
  // The close button hides the window only into an icon a tray host shows.
  host = await startTrayHost();
  s = await Program.start({ env: display.env });
  await s.waitFor(() => s.execute("return !!document.querySelector('button[aria-label=\"Свернуть\"]')"), {
    timeout: 15000,
  });
  await s.waitUntilShown();
});

after(async () => {
  await s?.stop();
  await host?.stop();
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

// GTK names its hidden client leader too; the managed window comes last. Under
// automation the toast and widget windows bear the same name (the morning digest
// can open the toast at start); they stay off the taskbar, the main window not.
const offTaskbar = (id) =>
  execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { env: display.env, encoding: "utf8" }).includes(
    "_NET_WM_STATE_SKIP_TASKBAR",
  );
const mainWindowId = () =>
  windowsNamed("Trelvik", display.env)
    .filter((id) => !offTaskbar(id))
    .pop();

function netState() {
  return execFileSync("xprop", ["-id", mainWindowId(), "_NET_WM_STATE"], { env: display.env, encoding: "utf8" });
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
  await s.waitFor(() =>
    s.execute("return document.querySelector('button[aria-label=\"Развернуть\"]').hasAttribute('data-maximized')"),
  );
  await clickButton("Развернуть");
  await waitUntil(async () => !(await isMaximized()), 5000, "restored");
  await s.waitFor(() =>
    s.execute("return !document.querySelector('button[aria-label=\"Развернуть\"]').hasAttribute('data-maximized')"),
  );
});

// The product name's centre on the screen.
async function namePoint() {
  const frame = geometry(mainWindowId(), display.env);
  const r = await s.execute(
    "const r = document.querySelector('span[data-drag-region]').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }",
  );
  return { x: Math.round(frame.x + r.x), y: Math.round(frame.y + r.y) };
}

// The pointer of the X display, so the drag goes through the X server and the
// window manager as a person's does.
const pointer = (...args) => execFileSync("xdotool", args.map(String), { env: display.env });

// The first click of a double click must not hand the pointer to the window
// manager: with a move begun on that press the second click reached the page
// after the double-click time, as another first click.
test("a double click on the product name maximises", async () => {
  const name = await element("span[data-drag-region]");
  const down = { type: "pointerDown", button: 0 };
  const up = { type: "pointerUp", button: 0 };
  await s.cmd("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", origin: name, x: 0, y: 0 }, down, up, down, up],
      },
    ],
  });
  await s.cmd("DELETE", "/actions");
  await waitUntil(isMaximized, 5000, "maximised by a double click");
  await clickButton("Развернуть");
  await waitUntil(async () => !(await isMaximized()), 5000, "restored");
});

test("dragging the product name moves the window with the pointer", async () => {
  // With a toast on screen too: the drag is the main window's all the same.
  const toast = {
    id: "drag-1",
    title: "Лекция",
    body: "Через 5 мин",
    color: "#8E4EC6",
    icon: "🎓",
    theme: "dark",
    ttl: 0,
  };
  assert.deepEqual(await s.invoke("show_toast", { toast }), { ok: null });
  await waitUntil(
    async () => (await s.invoke("plugin:window|is_visible", { label: "toast" })).ok === true,
    10000,
    "the toast shown",
  );
  const id = mainWindowId();
  const before = geometry(id, display.env);
  const p = await namePoint();
  pointer("mousemove", p.x, p.y);
  pointer("mousedown", 1);
  try {
    // The hand keeps moving until the window manager has taken the move.
    let wiggle = 0;
    await waitUntil(
      () => {
        pointer("mousemove", p.x + 80 + (wiggle ^= 1), p.y + 30);
        return geometry(id, display.env).x !== before.x;
      },
      5000,
      "the window following the pointer",
    );
    pointer("mousemove", p.x + 80, p.y + 30);
    await waitUntil(
      () => {
        const now = geometry(id, display.env);
        return now.x === before.x + 80 && now.y === before.y + 30;
      },
      5000,
      "the window 80 px right and 30 px down",
    );
  } finally {
    pointer("mouseup", 1);
    // The driver's own clicks in the next tests go to a page the X pointer has left.
    pointer("mousemove", 0, 0);
  }
  assert.equal(await isMaximized(), false);
});

test("minimise hides the window in the window manager's sense", async () => {
  await clickButton("Свернуть");
  await waitUntil(() => netState().includes("_NET_WM_STATE_HIDDEN"), 5000, "minimised");
  assert.deepEqual(await s.invoke("open_main"), { ok: null });
  await waitUntil(() => !netState().includes("_NET_WM_STATE_HIDDEN"), 5000, "shown again");
});

test("close hides the window to the tray; the page keeps running", async () => {
  await waitUntilIconShown(s);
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
