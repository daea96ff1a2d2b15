// The toast window on the real binary, under a window manager and without a
// compositing manager: as tall as its toasts, cut to them so that a click
// beside a pill reaches the window below and nothing is drawn there, and
// gone 6 s after "done" once the pointer has left it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Program, appPids, freshEnv } from "../../../testkit/program.mjs";
import { geometry, isViewable, ownDisplay, sleep, waitUntil, windowRole, windowsOf } from "../../../testkit/x11.mjs";

const xdo = (env, ...args) => execFileSync("xdotool", args.map(String), { env, encoding: "utf8" }).trim();

const toastWindow = (env) => {
  const [pid] = appPids(env.HOME);
  return pid ? windowsOf(pid, env).find((id) => windowRole(id, env) === "toast" && isViewable(id, env)) : undefined;
};

const reminder = {
  id: "fit-1",
  title: "Лекция",
  body: "Через 5 мин, в 10:05",
  color: "#8E4EC6",
  icon: "🎓",
  theme: "dark",
  ttl: 0,
  details: ["Ауд. 5", "Иванов"],
  action: {
    eventId: "e1",
    date: "2026-03-02",
    done: "Пройдено",
    snooze: "Через 5 мин",
    undo: "Отменить",
    marked: "Отмечено пройденным",
  },
};

test("the toast window fits its toast, lets clicks beside it through, and leaves after done once the pointer is away", async () => {
  const display = await ownDisplay(process.env);
  // Before the morning digest's hour, so the test's toast is the only one.
  const env = { ...freshEnv({ display }).env, TZ: "Europe/Moscow", TRELVIK_FIXED_CLOCK: "2026-12-16T06:00:00+03:00" };
  let s;
  try {
    s = await Program.start({ env, ready: "data" });
    await s.waitUntilShown();
    const main = await s.cmd("GET", "/window");
    await s.execute(
      "window.__got = 0; document.addEventListener('mousedown', () => window.__got++, true); return null",
    );
    const mainBox = await s.execute("return { x: window.screenX, y: window.screenY }");
    assert.deepEqual(await s.invoke("show_toast", { toast: reminder }), { ok: null });
    const id = await waitUntil(() => toastWindow(env), 30000, "the toast window");
    await s.handleOfPage("#toast");
    await s.execute(
      "window.__got = 0; document.addEventListener('mousedown', () => window.__got++, true); return null",
    );

    // As tall as the list of toasts, and held at that size.
    const listHeight = () =>
      s.execute("return Math.ceil(document.querySelector('[data-toast-list]').getBoundingClientRect().height)");
    const fitted = await waitUntil(
      async () => {
        const [h, g] = [await listHeight(), geometry(id, env)];
        return g.height === h && g;
      },
      10000,
      "the window to take the list's height",
    ).catch(async (e) => {
      throw new Error(
        `${e.message}: the list ${await listHeight()} px, the window ${JSON.stringify(geometry(id, env))}`,
      );
    });
    assert.equal(fitted.width, 500);
    assert.ok(fitted.height < 120, `one toast is ${fitted.height} px tall`);
    const hints = execFileSync("xprop", ["-id", id, "WM_NORMAL_HINTS"], { env, encoding: "utf8" });
    assert.match(hints, new RegExp(`minimum size: 500 by ${fitted.height}\\b`));
    assert.match(hints, new RegExp(`maximum size: 500 by ${fitted.height}\\b`));
    // Cut to the pill: without a compositor the margins are not drawn.
    // Measured once its entrance (a slide and a scale) is over.
    const pill = () =>
      s.execute(`const r = document.querySelector('[data-toast-pill]').getBoundingClientRect();
      return document.getAnimations().every((a) => a.playState !== "running") && [r.width, r.height, r.left, r.top].map(Math.round).join(" ")`);
    const extents = () =>
      execFileSync("xwininfo", ["-shape", "-id", id], { env, encoding: "utf8" })
        .match(/Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/)
        ?.slice(1)
        .join(" ");
    await waitUntil(async () => extents() === (await pill()), 10000, "the window cut to the pill").catch(async (e) => {
      throw new Error(`${e.message}: its shape is ${extents() ?? "the whole window"}, the pill ${await pill()}`);
    });

    // Over the main window's page, a click in the margin beside the pill is the main window's.
    await s.execute(
      "window.__TRELVIK_IPC__.invoke('plugin:window|set_position', { x: arguments[0], y: arguments[1] }); return null",
      [mainBox.x + 200, mainBox.y + 200],
    );
    const over = await waitUntil(
      () => {
        const g = geometry(id, env);
        return g.x === mainBox.x + 200 && g;
      },
      10000,
      "the toast over the main window",
    );
    xdo(env, "mousemove", "--sync", over.x + 3, over.y + Math.round(over.height / 2));
    xdo(env, "click", "1");
    await s.switchTo(main);
    await s.waitFor(() => s.execute("return window.__got > 0"), { timeout: 5000 });
    await s.handleOfPage("#toast");
    assert.equal(await s.execute("return window.__got"), 0);

    // Done, then the pointer goes straight off the window.
    const box =
      await s.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Пройдено');
      const r = b.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
    xdo(env, "mousemove", "--sync", over.x + 100, over.y + 30);
    xdo(env, "mousemove", "--sync", over.x + box.x, over.y + box.y);
    xdo(env, "click", "1");
    await s.waitFor(() => s.execute("return document.body.textContent.includes('Отмечено пройденным')"));
    xdo(env, "mousemove", "--sync", 1900, 1060);
    // 6 s of undo, then 260 ms of exit.
    await waitUntil(() => !isViewable(id, env), 20000, "the toast to leave");
  } finally {
    await s?.stop();
    display.stop();
  }
});

test("a page's shape outside the window or of too many parts leaves the host answering", async () => {
  // Without a window manager or a compositing manager: the window's own shape is then set too.
  const display = await ownDisplay(process.env, { wm: false });
  const env = { ...freshEnv({ display }).env, TZ: "Europe/Moscow", TRELVIK_FIXED_CLOCK: "2026-12-16T06:00:00+03:00" };
  let s;
  try {
    // GDK says so of the 70000 px tall window asked for below.
    const tooTall = /Gdk-WARNING \*\*: .*Native Windows wider or taller than 32767 pixels are not supported/;
    s = await Program.start({ env, ready: "data", allowWarnings: [tooTall] });
    assert.deepEqual(await s.invoke("show_toast", { toast: reminder }), { ok: null });
    const id = await waitUntil(() => toastWindow(env), 30000, "the toast window");
    const box = (x, y, width, height, radius) => ({ x, y, width, height, radius });
    const pill = box(10, 10, 480, 66, 22);
    const cases = [
      { boxes: [box(0, 40000, 10, 10, 2)], answer: "ok" },
      { boxes: [box(0, 0, 100, 70000, 50)], answer: "ok" },
      { boxes: [box(0, 0, 32000, 32000, 16000)], answer: "ok" },
      { boxes: [box(-1e300, -1e300, 1e300, 1e300, 1e300)], answer: "ok" },
      { boxes: Array.from({ length: 33 }, () => pill), answer: /more than 32 boxes/ },
    ];
    for (const c of cases) {
      const r = await s.invoke("toast_shape", { boxes: c.boxes });
      if (c.answer === "ok") assert.deepEqual(r, { ok: null }, JSON.stringify(c.boxes[0]));
      else assert.match(String(r.err), c.answer);
      // Still there and answering, its window too.
      assert.deepEqual(await s.invoke("take_toasts"), { ok: [] }, JSON.stringify(c.boxes[0]));
      assert.ok(isViewable(id, env));
    }
    // A window asked to be taller than X allows stays within the screen, and a
    // round shape far taller still is cut to it: answered, not frozen.
    assert.deepEqual(await s.invoke("plugin:window|set_size", { label: "toast", width: 500, height: 70000 }), {
      ok: null,
    });
    const tall = await s.waitFor(async () => {
      const size = (await s.invoke("plugin:window|outer_size", { label: "toast" })).ok;
      return size.height > 100 && size;
    });
    assert.ok(tall.height <= 1080, JSON.stringify(tall));
    const round = Array.from({ length: 32 }, () => box(0, 0, 32767, 32767, 16383));
    assert.deepEqual(await s.invoke("toast_shape", { boxes: round }), { ok: null });
    assert.deepEqual(await s.invoke("take_toasts"), { ok: [] });
  } finally {
    await s?.stop();
    display.stop();
  }
});

// The pointer on a toast holds its countdown wherever on the toast it rests,
// its open details included, with a window manager and without one.
for (const wm of [true, false]) {
  test(`a toast under the pointer stays, its details open and whole, ${wm ? "with" : "without"} a window manager`, async () => {
    const display = await ownDisplay(process.env, { wm });
    const env = { ...freshEnv({ display }).env, TZ: "Europe/Moscow", TRELVIK_FIXED_CLOCK: "2026-12-16T06:00:00+03:00" };
    let s;
    try {
      s = await Program.start({ env, ready: "data" });
      const ttl = 4000;
      assert.deepEqual(await s.invoke("show_toast", { toast: { ...reminder, id: "hover-1", ttl } }), { ok: null });
      const id = await waitUntil(() => toastWindow(env), 30000, "the toast window");
      await s.handleOfPage("#toast");
      const box = (selector) =>
        s.execute(
          `const r = document.querySelector(arguments[0])?.getBoundingClientRect();
          return r && [r.left, r.top, r.right, r.bottom].map(Math.round)`,
          [selector],
        );
      const at = geometry(id, env);
      const pill = await box("[data-toast-pill]");
      xdo(env, "mousemove", "--sync", at.x + pill[0] + 120, at.y + pill[1] + 30);
      // Open once its panel has grown to its full height and the window to the list's.
      const open = await waitUntil(
        async () => {
          const d = await box("[data-toast-details]");
          const clip = await s.execute(
            "return document.querySelector('[data-toast-details]').parentElement.offsetHeight",
          );
          return d && clip >= d[3] - d[1] && geometry(id, env).height >= d[3] && d;
        },
        10000,
        "the details open within the window",
      );
      // Down across the gap between pill and panel, a pixel at a time, to the panel's last rows.
      for (let y = pill[1] + 30; y <= open[3] - 3; y += 2)
        xdo(env, "mousemove", "--sync", at.x + open[0] + 40, at.y + y);
      // Longer than its life: still there, still open, the window holding all of it.
      await sleep(ttl + 2000);
      assert.ok(isViewable(id, env), "the toast left with the pointer on its details");
      assert.equal(await s.execute("return document.querySelectorAll('[data-toast]:not([data-leaving])').length"), 1);
      const d = await box("[data-toast-details]");
      const g = geometry(id, env);
      assert.ok(g.height >= d[3], `the window is ${g.height} px tall, the panel ends at ${d[3]}`);
      // Away from it, the rest of its life runs out.
      xdo(env, "mousemove", "--sync", 1900, 1060);
      await waitUntil(() => !isViewable(id, env), 20000, "the toast to leave once the pointer is away");
    } finally {
      await s?.stop();
      display.stop();
    }
  });
}

test("a title the pill cuts is read whole in the details, and a short one is not repeated", async () => {
  // Before the morning digest's hour, so the test's toasts are the only ones.
  const env = { ...freshEnv().env, TZ: "Europe/Moscow", TRELVIK_FIXED_CLOCK: "2026-12-16T06:00:00+03:00" };
  let s;
  try {
    s = await Program.start({ env, ready: "data" });
    const long = "Итоговая консультация перед экзаменом по математическому анализу в большой аудитории";
    for (const toast of [
      { ...reminder, id: "long-1", title: long, ttl: 0 },
      { ...reminder, id: "short-1", ttl: 0 },
    ])
      assert.deepEqual(await s.invoke("show_toast", { toast }), { ok: null });
    await waitUntil(() => toastWindow(env), 30000, "the toast window");
    await s.handleOfPage("#toast");
    const read = () =>
      s.execute(`return [...document.querySelectorAll("[data-toast]")].map((t) => {
        const line = t.querySelector("[data-toast-line]");
        const whole = t.querySelector("[data-toast-title]");
        const panel = t.querySelector("[data-toast-details]");
        return {
          id: t.dataset.toast,
          cut: line.scrollWidth > line.clientWidth,
          whole: whole ? whole.textContent : null,
          // Wrapped over lines inside the panel, not cut again.
          fits: whole ? whole.scrollWidth <= whole.clientWidth && whole.offsetHeight > 20 : null,
          rest: panel ? [...panel.children].filter((d) => d !== whole).map((d) => d.textContent) : [],
        };
      })`);
    const toasts = await waitUntil(
      async () => {
        const list = await read();
        return list.length === 2 && list.every((t) => t.cut !== null) && list;
      },
      30000,
      "both toasts drawn",
    );
    // The newest on top.
    assert.deepEqual(toasts, [
      { id: "short-1", cut: false, whole: null, fits: null, rest: ["Ауд. 5", "Иванов"] },
      { id: "long-1", cut: true, whole: long, fits: true, rest: ["Ауд. 5", "Иванов"] },
    ]);
  } finally {
    await s?.stop();
  }
});
