// The event editor and the week's blocks as the real binary draws them: every
// footer action of an existing series event inside the dialog at the main
// window's default and smallest sizes in both languages, the dialog's top
// kept while its height changes, and no block cutting a title line through.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Program, freshEnv } from "../../../testkit/program.mjs";
import { geometry, windowRole, windowsNamed } from "../../../testkit/x11.mjs";

let s;
before(async () => {
  const env = { ...freshEnv().env, TZ: "Europe/Moscow", LANG: "ru_RU.UTF-8" };
  s = await Program.start({ env, ready: "shown" });
});
after(() => s?.stop());

// The language is a setting; the page takes it at its next load.
async function openView(view, lang) {
  await s.executeAsync(
    `const done = arguments[1];
    localStorage.setItem("trelvik.lang", arguments[0]);
    window.__TRELVIK_DATA__.getState().updateSettings({ language: arguments[0] }).then(done, done);`,
    [lang],
  );
  await s.navigate(`trelvik://localhost/index.html?view=${view}`);
  await s.dataReady();
}

async function resize(width, height) {
  await s.invoke("plugin:window|set_size", { width, height });
  await s.waitFor(
    () => s.execute("return innerWidth === arguments[0] && innerHeight === arguments[1]", [width, height]),
    {
      timeout: 10000,
    },
  );
}

// Opens the agenda's first row of a repeating event on its day.
async function openSeriesEditor() {
  await s.waitFor(() =>
    s.execute(`const series = window.__TRELVIK_DATA__.getState().events.filter((e) => e.recurrence.kind !== "none");
      const row = [...document.querySelectorAll("[data-occurrence]")].find((r) =>
        series.some((e) => r.dataset.occurrence.startsWith(e.id + ":")));
      if (!row) return false;
      row.click();
      return true;`),
  );
  await s.waitFor(() => s.execute("return document.querySelector('[role=dialog]') !== null"));
  // Its entrance over: the panel's box is where it stays.
  await s.waitFor(() => s.execute("return document.getAnimations().every((a) => a.playState !== 'running')"));
}

const footerPlaces = () =>
  s.execute(`const dialog = document.querySelector("[role=dialog]");
    const box = dialog.getBoundingClientRect();
    return [...dialog.lastElementChild.querySelectorAll("button")].map((b) => {
      const r = b.getBoundingClientRect();
      return { text: b.textContent.trim(), inside: r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom };
    });`);

test("every footer action of a series event lies inside the editor", async () => {
  const sizes = [
    [1240, 800],
    [980, 620],
  ];
  const actions = {
    ru: ["Удалить", "Пропустить этот день", "Дублировать", "Сохранить"],
    en: ["Delete", "Skip this day", "Duplicate", "Save"],
  };
  for (const lang of ["ru", "en"])
    for (const [width, height] of sizes) {
      await resize(width, height);
      await openView("agenda", lang);
      await openSeriesEditor();
      const places = await footerPlaces();
      const where = `${lang} at ${width}x${height}`;
      for (const text of actions[lang])
        assert.ok(
          places.some((p) => p.text === text),
          `${where}: ${text} is shown`,
        );
      assert.deepEqual(
        places.filter((p) => !p.inside).map((p) => p.text),
        [],
        `${where}: buttons outside the dialog`,
      );
    }
  await resize(1240, 800);
});

test("the editor keeps its top while its height changes", async () => {
  // Tall enough that a new event's form is lower than the dialog's highest
  // and the weekly rows make it grow (at 800 px it is nearly there already).
  await resize(1240, 1000);
  await openView("agenda", "ru");
  await s.waitFor(() => s.execute("const b = document.querySelector('aside button'); b?.click(); return b !== null"));
  await s.waitFor(() => s.execute("return document.querySelector('[role=dialog]') !== null"));
  await s.waitFor(() => s.execute("return document.getAnimations().every((a) => a.playState !== 'running')"));
  const box = () =>
    s.execute(
      "const r = document.querySelector('[role=dialog]').getBoundingClientRect(); return { top: r.top, height: r.height }",
    );
  const before = await box();
  // Weekly repeat: the weekdays and the interval come.
  await s.execute(`[...document.querySelectorAll("[role=dialog] [role=radio]")].find((b) => b.textContent.trim() === "По дням недели").click();
    return null`);
  const after = await s.waitFor(async () => {
    const now = await box();
    return now.height > before.height + 20 && now;
  });
  assert.equal(after.top, before.top, `${before.height} px high, then ${after.height}`);
  await resize(1240, 800);
});

test("a week block shows whole title lines only", async () => {
  await openView("week", "ru");
  const blocks = await s.executeAsync(`const done = arguments[0];
    const store = window.__TRELVIK_DATA__.getState();
    const day = new Date();
    const d = (h, m) => day.getFullYear() + "-" + String(day.getMonth() + 1).padStart(2, "0") + "-" +
      String(day.getDate()).padStart(2, "0") + "T" + String(h).padStart(2, "0") + ":" + String(m).padStart(2, "0");
    const base = store.events.find((e) => e.recurrence.kind === "none") ?? store.events[0];
    const { id: _i, createdAt: _c, updatedAt: _u, ...fields } = base;
    const lengths = [45, 50, 60, 90];
    Promise.all(lengths.map((min, i) => store.saveEvent({ ...fields, title: "Семинар по математическому анализу " + min,
      recurrence: { kind: "none" }, allDay: false, location: "", tags: [], start: d(2 * i, 0),
      end: d(2 * i + Math.floor(min / 60), min % 60) })))
      .then((saved) => done(saved.map((e) => e.id)), (e) => done(String(e)));`);
  assert.ok(Array.isArray(blocks), String(blocks));
  const cut = await s.waitFor(() =>
    s.execute(
      `const out = [];
      for (const id of arguments[0]) {
        const block = document.querySelector('[data-occurrence^="' + id + ':"]');
        if (!block) return null;
        const title = block.querySelector(".clip-lines-2, .clip-line");
        if (!title) { out.push(id + ": no title span"); continue; }
        const b = block.getBoundingClientRect(), t = title.getBoundingClientRect();
        const line = parseFloat(getComputedStyle(title).lineHeight);
        const lines = t.height / line;
        const bottom = b.bottom - parseFloat(getComputedStyle(block).paddingBottom);
        // Each line whole, and all of it above the block's padding.
        if (Math.abs(lines - Math.round(lines)) > 0.05 || t.bottom > bottom + 0.5 || Math.round(lines) < 1)
          out.push(block.getAttribute("aria-label") + ": " + lines.toFixed(2) + " lines, " + (t.bottom - bottom).toFixed(1) + " px past");
      }
      return out;`,
      [blocks],
    ),
  );
  assert.deepEqual(cut, []);
});

// WebKitGTK moves no hover when a dialog appears under a pointer that stays
// put, so the tip of the block it rests on would stay above the editor.
test("a week block's tip does not stay above the editor opened under it", async () => {
  await resize(1240, 800);
  await openView("week", "ru");
  const main = windowsNamed("Trelvik", s.env, s.pids()[0]).find((id) => windowRole(id, s.env) === "main");
  assert.ok(main, "the main window");
  const spot = await s.waitFor(() =>
    s.execute(`const b = [...document.querySelectorAll("[data-occurrence]")].find((e) => {
        const r = e.getBoundingClientRect();
        return r.height > 24 && r.width > 24 && r.top > 120 && r.bottom < innerHeight - 20;
      });
      if (!b) return null;
      const r = b.getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + 12)];`),
  );
  const win = geometry(main, s.env);
  execFileSync("xdotool", ["mousemove", "--sync", String(win.x + spot[0]), String(win.y + spot[1])], { env: s.env });
  await s.waitFor(() => s.execute("return document.querySelector('[role=tooltip]') !== null"), { timeout: 10000 });
  // The shortcut, as the page's keyboard map receives it.
  await s.execute(
    "window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyN', key: 'n', ctrlKey: true, bubbles: true })); return null",
  );
  await s.waitFor(() => s.execute("return document.querySelector('[role=dialog]') !== null"), { timeout: 10000 });
  const tips = await s
    .waitFor(() => s.execute("return document.querySelectorAll('[role=tooltip]').length === 0"), { timeout: 2000 })
    .then(
      () => 0,
      () => s.execute("return document.querySelectorAll('[role=tooltip]').length"),
    );
  assert.equal(tips, 0, "a tip stands above the editor");
  await s.execute(
    "document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return null",
  );
  await s.waitFor(() => s.execute("return document.querySelector('[role=dialog]') === null"), { timeout: 10000 });
});
