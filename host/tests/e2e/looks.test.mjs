// Every screen of the real binary under Xvfb, compared with the pictures
// kept beside this file: each screen of the main window, the event editor,
// the mini widget and a toast, on the sample data of a first start and a fixed clock, so a change
// to how the program draws shows as differing pixels.
//   TRELVIK_LOOKS_UPDATE=1 writes the pictures of this build as the new references.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { Program, freshEnv } from "../../../testkit/program.mjs";
import { viewOrder } from "../../../web/src/ui/views.js";

const requireWeb = createRequire(new URL("../../../web/package.json", import.meta.url));
const { PNG } = requireWeb("pngjs");
const { default: pixelmatch } = await import(pathToFileURL(requireWeb.resolve("pixelmatch")));

const REFERENCES = new URL("./looks/", import.meta.url).pathname;
const UPDATE = process.env.TRELVIK_LOOKS_UPDATE === "1";
// A pixel differs when one of its channels moved by more than this; a
// screen differs when more than this share of its pixels do.
const PIXEL_THRESHOLD = 40;
const MAX_SHARE = 0.005;
// Wednesday morning, in the zone the test runs the program in.
const CLOCK = "2026-12-16T10:00:00+03:00";
const SCREENS = viewOrder;

let failures = null;

/** {width, height, data}: data holds RGBA bytes, row after row. */
const decodePng = (buf) => PNG.sync.read(buf);
const encodePng = (image) => PNG.sync.write(image);

// pixelmatch weighs a pixel's colour change perceptually; these pictures are
// compared channel by channel. So each channel goes in as an opaque grey
// pixel of its own, where pixelmatch's distance is 0.5053·d² for a change of
// d: a threshold half-way between t and t + 1 counts exactly the channels
// that moved by more than t.
function greyPerChannel(data) {
  const out = new Uint8Array(data.length * 4);
  const pixels = new Uint32Array(out.buffer);
  // Bytes v, v, v, 255 in memory order.
  for (let i = 0; i < data.length; i++) pixels[i] = (0xff000000 | (data[i] * 0x010101)) >>> 0;
  return out;
}
const thresholdFor = (channelStep) => (channelStep + 0.5) * Math.sqrt(0.5053 / 35215);

/**
 * How far two images differ: pixels whose largest channel difference is
 * above `threshold` count as differing. Answers their share, and an image
 * showing them in red over a faded copy of `a`.
 */
function comparePng(a, b, threshold) {
  if (a.width !== b.width || a.height !== b.height)
    return { sizeDiffers: true, share: 1, differing: a.width * a.height, diff: null };
  const mask = Buffer.alloc(a.data.length * 4);
  pixelmatch(greyPerChannel(a.data), greyPerChannel(b.data), mask, a.width * 4, a.height, {
    threshold: thresholdFor(threshold),
    includeAA: true,
    diffMask: true,
  });
  const diff = Buffer.alloc(a.data.length);
  let differing = 0;
  // Where the differing pixels lie, so a failure away from this machine says what moved.
  let box = null;
  for (let i = 0; i < a.data.length; i += 4) {
    // The mask is opaque where a channel differed: four mask pixels per image pixel.
    const off = mask[i * 4 + 3] || mask[i * 4 + 7] || mask[i * 4 + 11] || mask[i * 4 + 15];
    if (off) {
      differing++;
      const x = (i / 4) % a.width,
        y = Math.floor(i / 4 / a.width);
      if (!box) box = { left: x, top: y, right: x, bottom: y };
      else {
        box.left = Math.min(box.left, x);
        box.right = Math.max(box.right, x);
        box.top = Math.min(box.top, y);
        box.bottom = Math.max(box.bottom, y);
      }
    }
    const grey = (a.data[i] + a.data[i + 1] + a.data[i + 2]) / 3;
    diff[i] = off ? 255 : 128 + grey / 4;
    diff[i + 1] = off ? 0 : 128 + grey / 4;
    diff[i + 2] = off ? 0 : 128 + grey / 4;
    diff[i + 3] = 255;
  }
  return {
    sizeDiffers: false,
    share: differing / (a.width * a.height),
    differing,
    box,
    diff: { width: a.width, height: a.height, data: diff },
  };
}

/**
 * Pictures of the current document, until two in a row are the same: its
 * fonts loaded, its entrance animations over, and the endless ones (a pulsing
 * dot) held at their first frame.
 */
async function steadyShot(s) {
  await s.waitFor(() =>
    s.executeAsync(`const done = arguments[0];
      document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => {
        const running = document.getAnimations().filter((a) => a.playState === "running");
        for (const a of running) if (a.effect?.getTiming().iterations === Infinity) { a.pause(); a.currentTime = 0; }
        // A face asked for by the last layout may still be loading: fonts.ready
        // had settled before that layout asked for it.
        done(document.fonts.status === "loaded" && running.every((a) => a.playState !== "running"));
      })));`),
  );
  // A view drawn without compositing answers a screenshot only after its
  // next paint: a pixel in the corner flickers by 1/255 meanwhile.
  await s.execute(`const dot = document.createElement("div");
    dot.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;z-index:2147483647;pointer-events:none";
    document.documentElement.append(dot);
    let odd = false;
    const timer = setInterval(() => (dot.style.background = (odd = !odd) ? "rgba(0,0,0,0.004)" : "transparent"), 50);
    window.__looksPaintStop = () => { clearInterval(timer); dot.remove(); };
    return null`);
  try {
    const shot = async () => decodePng(Buffer.from(await s.screenshot(), "base64"));
    let last = await shot();
    return await s.waitFor(
      async () => {
        const next = await shot();
        if (comparePng(last, next, 2).differing === 0) return next;
        last = next;
        return null;
      },
      { timeout: 30000, interval: 200 },
    );
  } finally {
    await s.execute("window.__looksPaintStop(); return null");
  }
}

/** Compares a picture with its reference (or writes it as the reference); answers the failure text, or null. */
function check(name, actual) {
  const file = join(REFERENCES, `${name}.png`);
  if (UPDATE || !existsSync(file)) {
    mkdirSync(REFERENCES, { recursive: true });
    writeFileSync(file, encodePng(actual));
    console.log(`${name}: reference written (${actual.width}x${actual.height})`);
    return UPDATE ? null : `${name}: no reference yet; written from this build`;
  }
  const expected = decodePng(readFileSync(file));
  const r = comparePng(expected, actual, PIXEL_THRESHOLD);
  console.log(`${name}: ${(r.share * 100).toFixed(3)}% of pixels differ (at most ${MAX_SHARE * 100}%)`);
  if (r.share <= MAX_SHARE) return null;
  failures ??= mkdtempSync(join(tmpdir(), "trelvik-looks-"));
  writeFileSync(join(failures, `${name}.actual.png`), encodePng(actual));
  if (r.diff) writeFileSync(join(failures, `${name}.diff.png`), encodePng(r.diff));
  return r.sizeDiffers
    ? `${name}: ${actual.width}x${actual.height} instead of ${expected.width}x${expected.height} (picture in ${failures})`
    : `${name}: ${(r.share * 100).toFixed(2)}% of pixels differ, within x ${r.box.left}–${r.box.right}, y ${r.box.top}–${r.box.bottom} (picture and difference in ${failures})`;
}

/**
 * Checks the current document's picture. One that differs is taken again for
 * a few seconds: a new window can hold a stale frame (two pictures in a row
 * alike) before it draws its last one, and the test is about the last one.
 * The first figure is still printed.
 */
async function look(s, name) {
  const first = check(name, await steadyShot(s));
  if (!first || UPDATE) return first;
  const expected = decodePng(readFileSync(join(REFERENCES, `${name}.png`)));
  const since = performance.now();
  while (performance.now() - since < 5000) {
    const r = comparePng(expected, await steadyShot(s), PIXEL_THRESHOLD);
    if (r.share <= MAX_SHARE) {
      console.log(
        `${name}: ${(r.share * 100).toFixed(3)}% of pixels differ ${Math.round(performance.now() - since)} ms later`,
      );
      return null;
    }
  }
  return first;
}

test("the comparison sees a changed patch and reads back what it wrote", () => {
  const width = 40,
    height = 30;
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < data.length; i++) data[i] = (i * 7) % 251;
  const image = { width, height, data };
  const back = decodePng(encodePng(image));
  assert.deepEqual([back.width, back.height], [width, height]);
  assert.ok(back.data.equals(data));

  const changed = { width, height, data: Buffer.from(data) };
  // A 4x3 patch: 12 of 1200 pixels, one just within the threshold left out.
  for (let y = 0; y < 3; y++) for (let x = 0; x < 4; x++) changed.data[(y * width + x) * 4] ^= 0x80;
  changed.data[(10 * width + 10) * 4 + 1] = (changed.data[(10 * width + 10) * 4 + 1] + PIXEL_THRESHOLD) % 256;
  const r = comparePng(image, changed, PIXEL_THRESHOLD);
  assert.equal(r.differing, 12);
  assert.deepEqual(r.box, { left: 0, top: 0, right: 3, bottom: 2 });
  assert.equal(r.share, 12 / 1200);
  assert.equal(
    comparePng(image, { width: 41, height, data: Buffer.alloc(41 * height * 4) }, PIXEL_THRESHOLD).sizeDiffers,
    true,
  );
});

test("a pixel counts as differing once one of its channels moves by more than the threshold", () => {
  // One pixel per case, on a base of its own; both thresholds the test uses.
  const cases = [];
  for (const threshold of [2, PIXEL_THRESHOLD])
    for (let channel = 0; channel < 4; channel++)
      for (const step of [threshold, threshold + 1])
        for (const sign of [1, -1]) cases.push({ threshold, channel, step: sign * step, counted: step > threshold });
  for (const c of cases) {
    const base = Buffer.from([97, 201, 13, 255]);
    if (c.step > 0) base[c.channel] = Math.min(base[c.channel], 255 - c.step);
    else base[c.channel] = Math.max(base[c.channel], -c.step);
    const moved = Buffer.from(base);
    moved[c.channel] += c.step;
    const r = comparePng({ width: 1, height: 1, data: base }, { width: 1, height: 1, data: moved }, c.threshold);
    assert.equal(r.differing, c.counted ? 1 : 0, JSON.stringify(c));
  }
});

test("every screen, the widget and a toast look as they did", async () => {
  const env = { ...freshEnv().env, TZ: "Europe/Moscow", LANG: "ru_RU.UTF-8", TRELVIK_FIXED_CLOCK: CLOCK };
  // The pointer off every window, so nothing is drawn hovered.
  execFileSync("xdotool", ["mousemove", "0", "1079"], { env });
  const s = await Program.start({ env, ready: "shown" });
  const failed = [];
  try {
    assert.equal(
      await s.execute("return new Date().toISOString().slice(0, 13)"),
      "2026-12-16T07",
      "the page runs on the fixed clock",
    );
    const main = await s.cmd("GET", "/window");
    // Each screen in a document of its own, as a start on it would show it.
    for (const view of SCREENS) {
      await s.navigate(`trelvik://localhost/index.html?view=${view}`);
      await s.dataReady();
      await s
        .waitFor(() => s.execute("return document.querySelector('main, [role=main]')?.textContent.length > 0"), {
          timeout: 30000,
        })
        .catch(async (e) => {
          const body = await s.execute("return document.body?.innerText.slice(0, 300) ?? ''").catch(() => "");
          throw new Error(`${view}: ${e.message}; the page shows ${JSON.stringify(body)}`);
        });
      const f = await look(s, `main-${view}`);
      if (f) failed.push(f);
    }

    // The editor on one day of a series: every action of its footer is there.
    await s.navigate("trelvik://localhost/index.html?view=agenda");
    await s.dataReady();
    await s.waitFor(() =>
      s.execute(`const series = window.__TRELVIK_DATA__.getState().events.filter((e) => e.recurrence.kind !== "none");
        const row = [...document.querySelectorAll("[data-occurrence]")].find((r) =>
          series.some((e) => r.dataset.occurrence.startsWith(e.id + ":")));
        row?.click();
        return document.querySelector("[role=dialog]") !== null;`),
    );
    const e = await look(s, "main-editor");
    if (e) failed.push(e);

    // The card as it shows under the pointer: its fade 2.5 s after a start
    // would be in some pictures and not in others.
    await s.execute("return window.__TRELVIK_DATA__.getState().updateSettings({ widgetFade: false }).then(() => null)");
    assert.deepEqual(await s.invoke("toggle_widget"), { ok: null });
    const widget = await s.handleOfPage("#widget", { timeout: 30000 });
    await s
      .waitFor(() => s.execute("return document.querySelector('[data-widget-card]') !== null"), { timeout: 30000 })
      .catch(async (e) => {
        const body = await s.execute("return document.body?.innerText.slice(0, 300) ?? ''").catch(() => "");
        throw new Error(`widget: ${e.message}; the page shows ${JSON.stringify(body)}`);
      });
    const w = await look(s, "widget");
    if (w) failed.push(w);

    await s.switchTo(main);
    const toast = {
      id: "looks-1",
      title: "Лекция",
      body: "Через 5 мин, в 10:05",
      color: "#8E4EC6",
      icon: "🎓",
      theme: "dark",
      ttl: 0,
    };
    assert.deepEqual(await s.invoke("show_toast", { toast }), { ok: null });
    await s.handleOfPage("#toast", { timeout: 30000 });
    await s.waitFor(() => s.execute("return document.querySelector('[data-toast]') !== null"), { timeout: 30000 });
    const t = await look(s, "toast");
    if (t) failed.push(t);

    // Long texts stay on one line each, inside the pill and the window.
    const digest = {
      id: "looks-2",
      title: "План на сегодня",
      body: "4 события · 3 ч 55 мин · #созвон 1 · #тест 1\nДальше: 21:00 — Практику по английскому языку с преподавателем",
      theme: "dark",
      ttl: 0,
    };
    const reminder = {
      ...toast,
      id: "looks-3",
      title: "Консультация перед экзаменом по математическому анализу и линейной алгебре для второго курса",
      action: {
        eventId: "e1",
        date: "2026-12-16",
        done: "Пройдено",
        snooze: "Через 5 мин",
        undo: "Отменить",
        marked: "",
      },
    };
    await s.switchTo(main);
    assert.deepEqual(await s.invoke("show_toast", { toast: digest }), { ok: null });
    assert.deepEqual(await s.invoke("show_toast", { toast: reminder }), { ok: null });
    await s.handleOfPage("#toast");
    await s.waitFor(() => s.execute("return document.querySelectorAll('[data-toast]').length === 3"), {
      timeout: 30000,
    });
    const widest = await s.execute(
      "return Math.max(...[...document.querySelectorAll('[data-toast-pill]')].map((p) => p.getBoundingClientRect().right))",
    );
    assert.ok(widest <= 490, `a pill reaches ${widest} px of the 500 px window`);
    const l = await look(s, "toast-long");
    if (l) failed.push(l);
  } finally {
    await s.stop();
  }
  assert.deepEqual(failed, []);
});
