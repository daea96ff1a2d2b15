// The mini widget on the real binary: a second real window sharing the main
// window's browser storage, kept above, shown without taking the focus,
// letting clicks through, put back where it was dragged, toggled from the tray.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { Program, alive, appPids, freshEnv } from "../../../testkit/program.mjs";
import {
  geometry,
  isViewable,
  ownDisplay,
  sleep,
  waitUntil,
  windowPixels,
  windowRole,
  windowsNamed,
  windowsOf,
} from "../../../testkit/x11.mjs";
import { startTrayHost } from "./tray_host.mjs";

const WIDGET_TITLE = "Мини-виджет";
const xdo = (env, ...args) => execFileSync("xdotool", args, { env, encoding: "utf8" }).trim();
const netState = (id, env) => execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { env, encoding: "utf8" });
// Under automation the toast window (the morning digest can open it at start) bears
// the main window's name; it stays off the taskbar, the main window not.
const mainWindowOf = (env) =>
  windowsNamed("Trelvik", env)
    .filter((w) => isViewable(w, env) && !netState(w, env).includes("_NET_WM_STATE_SKIP_TASKBAR"))
    .pop();
const stacking = (env) =>
  (
    execFileSync("xprop", ["-root", "_NET_CLIENT_LIST_STACKING"], { env, encoding: "utf8" }).match(/0x[0-9a-f]+/g) ?? []
  ).map((h) => String(parseInt(h, 16)));

const widgetVisible = async (s) => (await s.invoke("plugin:window|is_visible", { label: "widget" })).ok === true;

/** Shows the widget through the host and answers the handles of both pages, the session left on the main one. */
async function openWidget(s) {
  const main = await s.cmd("GET", "/window");
  assert.deepEqual(await s.invoke("toggle_widget"), { ok: null });
  const widget = await s.handleOfPage("#widget");
  assert.equal(await s.waitFor(() => s.execute("return window.__TRELVIK_IPC__?.label")), "widget");
  await s.waitFor(() => s.execute("return document.querySelector('[data-widget-card]') !== null"), { timeout: 20000 });
  await s.switchTo(main);
  await s.waitFor(() => widgetVisible(s), { timeout: 20000 });
  return { main, widget };
}

test("a session started in the main window shows in the widget, and a pause there shows in the main window", async () => {
  const s = await Program.start({ ready: "shown" });
  try {
    const { main, widget } = await openWidget(s);
    await s.execute("window.__TRELVIK_FOCUS__.getState().startFree(); return null");

    await s.switchTo(widget);
    const seen = await s.waitFor(() => s.execute("return window.__TRELVIK_FOCUS__.getState().focus"));
    assert.equal(seen.eventKey, "free");
    assert.equal(seen.pausedLeft, null);
    // The card's own control, as the pointer over it finds it.
    await s.waitFor(() => s.execute("return document.querySelector('[data-focus-chip]') !== null"));
    await s.execute(`document.querySelector("[data-widget-card]").dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
      return null`);
    await s.waitFor(() =>
      s.execute(`const b = [...document.querySelectorAll('[data-layer="focus"] button')].find((x) => x.getAttribute("aria-label") === "Пауза");
      if (!b) return false; b.click(); return true;`),
    );

    await s.switchTo(main);
    const paused = await s.waitFor(() =>
      s.execute("const f = window.__TRELVIK_FOCUS__.getState().focus; return f && f.pausedLeft !== null ? f : null"),
    );
    assert.equal(paused.eventKey, "free");
    assert.ok(paused.pausedLeft > 0 && paused.pausedLeft <= 25 * 60_000, String(paused.pausedLeft));

    // A shortcut the widget's page took is given back when a new document replaces it.
    await s.switchTo(widget);
    const gs = (cmd, args) => s.invoke(`plugin:global-shortcut|${cmd}`, args);
    const channel = await s.execute("return window.__TRELVIK_IPC__.register(() => {})");
    assert.deepEqual(await gs("register", { shortcuts: ["Super+F7"], handler: channel }), { ok: null });
    assert.deepEqual(await gs("is_registered", { shortcut: "Super+F7" }), { ok: true });
    await s.execute("window.__before = true; location.reload(); return null");
    await s.waitFor(
      () => s.execute("return !window.__before && document.querySelector('[data-widget-card]') !== null"),
      { timeout: 20000 },
    );
    assert.deepEqual(await gs("is_registered", { shortcut: "Super+F7" }), { ok: false });
  } finally {
    await s.stop();
  }
});

test("the widget holds only the events of the days it shows, and a change in the main window reaches it", async () => {
  const s = await Program.start({ ready: "shown" });
  try {
    // Days from today, at noon: far from a midnight that could pass while the test runs.
    await s.executeAsync(
      `const done = arguments[0];
       const store = window.__TRELVIK_DATA__.getState();
       const day = (n) => { const d = new Date(); d.setDate(d.getDate() + n);
         return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0"); };
       (async () => {
         const { id } = await store.addSchedule({ name: "Narrow" });
         const one = (title, n, recurrence = { kind: "none" }) => ({ scheduleId: id, title, start: day(n) + "T12:00", end: day(n) + "T13:00", allDay: false,
           recurrence, location: "", note: "", url: "", tags: [], exceptions: [], done: [], summaries: {}, remindMin: null, sourceKey: null });
         await store.importEvents([
           one("N today", 0), one("N last week", -7), one("N next week", 7),
           one("N daily", -30, { kind: "daily", interval: 1 }), one("N daily, ended", -30, { kind: "daily", interval: 1, until: day(-3) }),
           one("N weekly, every 30 weeks", -7, { kind: "weekly", days: [new Date().getDay()], interval: 30 }),
         ]);
       })().then(() => done(null), (e) => done(String(e)));`,
    );
    const { main, widget } = await openWidget(s);
    const titles =
      "return window.__TRELVIK_DATA__.getState().events.map((e) => e.title).filter((t) => t.startsWith('N ')).sort()";
    await s.switchTo(widget);
    await s.dataReady();
    assert.deepEqual(await s.execute(titles), ["N daily", "N today"]);
    assert.equal(await s.execute("return window.__TRELVIK_DATA__.getState().links.length"), 0);

    await s.switchTo(main);
    await s.execute(`const store = window.__TRELVIK_DATA__.getState();
      const e = store.events.find((x) => x.title === "N next week");
      const d = new Date(); d.setDate(d.getDate() + 1);
      const t = d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0");
      store.saveEvent({ ...e, title: "N tomorrow", start: t + "T12:00", end: t + "T13:00" }, e.id); return null`);
    await s.switchTo(widget);
    await s.waitFor(async () => (await s.execute(titles)).includes("N tomorrow"), { timeout: 20000 });
    assert.deepEqual(await s.execute(titles), ["N daily", "N today", "N tomorrow"]);
  } finally {
    await s.stop();
  }
});

test("the widget stays above, shows without taking the focus, lets clicks through, and comes back where it was dragged", async () => {
  const display = await ownDisplay(process.env);
  const { env } = freshEnv({ display });
  const other = spawn("xmessage", ["-name", "in-use", "-title", "in-use", "-geometry", "+0+0", "a window in use"], {
    env,
    stdio: "ignore",
  });
  const host = await startTrayHost();
  let s;
  let restarted;
  try {
    const [otherId] = await waitUntil(
      () => windowsNamed("in-use", env).length && windowsNamed("in-use", env),
      10000,
      "the other window",
    );
    s = await Program.start({ env, ready: "shown" });
    // The main window takes the focus when it maps; only after that can the other window take it back for good.
    await waitUntil(
      () => {
        const m = mainWindowOf(env);
        return m && xdo(env, "getactivewindow") === m;
      },
      10000,
      "the main window in use",
    );
    xdo(env, "windowactivate", "--sync", otherId);

    const { main, widget } = await openWidget(s);
    const [id] = await waitUntil(
      () => windowsNamed(WIDGET_TITLE, env).filter((w) => isViewable(w, env)),
      10000,
      "the widget on screen",
    );
    // Shown by its own page, yet the window in use keeps the focus.
    await s.execute("return 1");
    assert.equal(xdo(env, "getactivewindow"), otherId);
    const state = netState(id, env);
    for (const flag of ["_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"])
      assert.match(state, new RegExp(flag));
    const first = geometry(id, env);
    assert.deepEqual([first.x, first.y, first.width], [1920 - 340, 48, 320]);

    // Raising another window leaves the widget on top of it.
    xdo(env, "windowactivate", "--sync", otherId);
    await s.execute("return 1");
    const order = stacking(env);
    assert.ok(order.indexOf(id) > order.indexOf(otherId), `stacking ${order} widget ${id} other ${otherId}`);

    // Dragged by its card, its new place is stored and restored after a restart.
    const grab = { x: first.x + 60, y: first.y + 44 };
    xdo(env, "mousemove", "--sync", String(grab.x), String(grab.y));
    xdo(env, "mousedown", "1");
    // The page asks for the move on the press; the window follows the pointer once the window manager has it.
    let step = 0;
    await waitUntil(
      () => {
        step++;
        xdo(env, "mousemove", "--sync", String(grab.x - 10 * step), String(grab.y + 4 * step));
        return geometry(id, env).x !== first.x;
      },
      10000,
      "the drag to begin",
    );
    for (let i = 1; i <= 10; i++)
      xdo(env, "mousemove", "--sync", String(grab.x - 10 * step - 60 * i), String(grab.y + 4 * step + 25 * i));
    xdo(env, "mouseup", "1");
    const dragged = await waitUntil(
      () => {
        const g = geometry(id, env);
        return g.x < first.x - 500 ? g : null;
      },
      10000,
      "the widget to move",
    );
    await s.switchTo(widget);
    const stored = await s.waitFor(() =>
      s.execute(
        `const p = JSON.parse(localStorage.getItem("trelvik.widget-pos") ?? "null");
      return p && p.x === arguments[0] && p.y === arguments[1] ? p : null`,
        [dragged.x, dragged.y],
      ),
    );
    assert.deepEqual(stored, { x: dragged.x, y: dragged.y });

    // Click-through off: a click on the card is the widget's; on: it reaches the main window below.
    await s.switchTo(main);
    const mainId = mainWindowOf(env);
    const mainBox = geometry(mainId, env);
    await s.switchTo(widget);
    await s.execute(
      "window.__got = 0; document.addEventListener('mousedown', () => window.__got++, true); return null",
    );
    await s.switchTo(main);
    await s.execute(
      "window.__got = 0; document.addEventListener('mousedown', () => window.__got++, true); return null",
    );
    // The main window in use, as it would be under a click.
    xdo(env, "windowactivate", "--sync", mainId);
    // Over the middle of the main window, clear of its title bar.
    const spot = { x: mainBox.x + 400, y: mainBox.y + 300 };
    await s.switchTo(widget);
    await s.execute(
      "window.__TRELVIK_IPC__.invoke('plugin:window|set_position', { x: arguments[0], y: arguments[1] }); return null",
      [spot.x - 100, spot.y - 40],
    );
    await waitUntil(() => geometry(id, env).x === spot.x - 100, 10000, "the widget over the main window");
    xdo(env, "mousemove", "--sync", String(spot.x), String(spot.y));
    xdo(env, "click", "1");
    await s.waitFor(() => s.execute("return window.__got > 0"));
    await s.switchTo(main);
    await s.execute("window.__TRELVIK_DATA__.getState().updateSettings({ widgetClickThrough: true }); return null");
    await s.switchTo(widget);
    await s.waitFor(() => s.execute("return window.__TRELVIK_DATA__.getState().settings.widgetClickThrough === true"));
    await s.waitFor(() => s.execute("return document.querySelector('[aria-label=\"Скрыть виджет\"]') === null"));
    await s.switchTo(main);
    let tries = 0;
    await s
      .waitFor(async () => {
        tries++;
        // The pointer comes in from beside the spot, as a hand would.
        xdo(env, "mousemove", "--sync", String(spot.x + 30), String(spot.y + 30));
        xdo(env, "mousemove", "--sync", String(spot.x), String(spot.y));
        xdo(env, "click", "1");
        return s.execute("return window.__got > 0");
      })
      .catch(async (e) => {
        await s.switchTo(widget);
        console.log(
          "no click reached the main window after",
          tries,
          "tries; the widget got",
          await s.execute("return window.__got"),
          xdo(env, "getmouselocation", "--shell").replace(/\n/g, " "),
        );
        throw e;
      });
    assert.ok(isViewable(id, env), "the widget is still there, above the window that got the click");
    await s.execute("window.__TRELVIK_DATA__.getState().updateSettings({ widgetClickThrough: false }); return null");
    // Back where it was dragged, for the restart below.
    await s.switchTo(widget);
    await s.execute(
      "window.__TRELVIK_IPC__.invoke('plugin:window|set_position', { x: arguments[0], y: arguments[1] }); return null",
      [dragged.x, dragged.y],
    );
    await s.waitFor(() =>
      s.execute(
        `const p = JSON.parse(localStorage.getItem("trelvik.widget-pos") ?? "null");
      return p && p.x === arguments[0] && p.y === arguments[1]`,
        [dragged.x, dragged.y],
      ),
    );

    const [old] = appPids(env.HOME);
    await s.switchTo(main);
    await s.execute("window.__TRELVIK_IPC__.invoke('restart'); return null").catch(() => {});
    await waitUntil(() => !alive(old), 15000, "the old process to end");
    restarted = await waitUntil(() => appPids(env.HOME).find((p) => p !== old), 15000, "the new process");

    // The tray's item shows it again, at the dragged place, and hides it.
    // The new process's own icon (the old one's left with it).
    await waitUntil(() => host.events.filter((e) => e.event === "registered").length >= 2, 20000, "the new icon");
    await host.click("widget");
    const again = await waitUntil(
      () => windowsNamed(WIDGET_TITLE, env, restarted).find((w) => isViewable(w, env)),
      20000,
      "the widget after the restart",
    );
    const back = geometry(again, env);
    assert.deepEqual([back.x, back.y], [dragged.x, dragged.y]);
    await host.click("widget");
    await waitUntil(() => !isViewable(again, env), 10000, "the tray item to hide the widget");
    await host.click("widget");
    await waitUntil(() => isViewable(again, env), 10000, "the tray item to show it again");
  } finally {
    if (restarted && alive(restarted)) process.kill(restarted, "SIGTERM");
    await s?.stop();
    await host.stop();
    other.kill();
    display.stop();
  }
});

// Without a compositing manager (with and without a window manager), the
// dimmed card's repaints show as a whole repaint of it would: no patch of
// other brightness, no ghost of the digits before.
for (const wm of [false, true]) {
  test(`the dimmed widget redraws its changing digits cleanly without a compositor, ${wm ? "with" : "without"} a window manager`, async () => {
    const display = await ownDisplay(process.env, { wm });
    // A still clock: only the digits this test writes change.
    const env = { ...freshEnv({ display }).env, TZ: "Europe/Moscow", TRELVIK_FIXED_CLOCK: "2026-12-16T10:00:00+03:00" };
    let s;
    try {
      s = await Program.start({ env, ready: "shown" });
      const { widget } = await openWidget(s);
      await s.switchTo(widget);
      const [pid] = appPids(env.HOME);
      const id = windowsOf(pid, env).find((w) => windowRole(w, env) === "widget" && isViewable(w, env));
      assert.ok(id, "the widget's X window");
      // Dimmed once its fade is over.
      await s.waitFor(
        () =>
          s.execute(`const c = getComputedStyle(document.querySelector('[data-widget-card]'));
            return document.getAnimations().length === 0 && (Number(c.opacity) < 1 || c.filter.includes('brightness'))`),
        { timeout: 20000 },
      );
      const steady = async () => {
        let last = windowPixels(id, env);
        for (;;) {
          await sleep(200);
          const next = windowPixels(id, env);
          if (next.data.equals(last.data)) return next;
          last = next;
        }
      };
      for (const digits of ["12:34", "56:07", "89:10"]) {
        await s.execute("document.querySelector('[data-countdown]').textContent = arguments[0]; return null", [digits]);
        await steady();
      }
      const drawn = await steady();
      const box = await s.execute(`const r = document.querySelector('[data-countdown]').getBoundingClientRect();
        return [r.left, r.top, r.right, r.bottom].map(Math.round)`);
      // A new size draws the whole window anew.
      const size = await s.invoke("plugin:window|outer_size", { label: "widget" });
      const { width, height } = size.ok;
      await s.invoke("plugin:window|set_size", { label: "widget", width, height: height + 1 });
      await waitUntil(() => geometry(id, env).height === height + 1, 10000, "the widget a pixel taller");
      await s.invoke("plugin:window|set_size", { label: "widget", width, height });
      await waitUntil(() => geometry(id, env).height === height, 10000, "the widget back at its height");
      const whole = await steady();
      let differing = 0;
      for (let y = box[1]; y < box[3]; y++)
        for (let x = box[0]; x < box[2]; x++) {
          const at = (y * drawn.width + x) * 4;
          for (let c = 0; c < 3; c++)
            if (Math.abs(drawn.data[at + c] - whole.data[at + c]) > 24) {
              differing++;
              break;
            }
        }
      assert.equal(differing, 0, `${differing} pixels of the digits differ from a whole repaint`);
    } finally {
      await s?.stop();
      display.stop();
    }
  });
}

test("in English the widget's window and the tray's menu speak English", async () => {
  const host = await startTrayHost();
  const { env } = freshEnv();
  let s;
  try {
    s = await Program.start({ env, ready: "shown" });
    // The language is a setting; the page takes it at its next load and tells the host its texts.
    await s.executeAsync(`const done = arguments[0];
      localStorage.setItem("trelvik.lang", "en");
      window.__TRELVIK_DATA__.getState().updateSettings({ language: "en" }).then(done, done);`);
    await s.navigate("trelvik://localhost/index.html");
    await s.dataReady();
    await host.waitForItem(10000);
    const labels = async () => (await host.menu()).map((i) => (i.type === "separator" ? "---" : i.label));
    await s.waitFor(async () => (await labels())[0] === "Open", { timeout: 10000 });
    assert.deepEqual(await labels(), ["Open", "Mini widget", "---", "Quit"]);
    await openWidget(s);
    const [pid] = appPids(env.HOME);
    await waitUntil(() => windowsNamed("Mini widget", env, pid).length === 1, 10000, "the widget's window in English");
    assert.deepEqual(windowsNamed(WIDGET_TITLE, env, pid), []);
  } finally {
    await s?.stop();
    await host.stop();
  }
});
