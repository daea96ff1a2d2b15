// Speed of the notes, the home screen and the command palette in Chromium
// with the built page, over 10,000 events and 200 notes:
// - a palette keystroke: from the field's input to the list laid out;
// - the home screen's one-second tick (and the tick that crosses a minute,
//   when its lists are derived again);
// - a keystroke in a 20,000-word note: from the editor's change to the DOM
//   laid out, word count and autosave bookkeeping included.
//   cd web && npm run build && cd .. && node bench/notes.bench.mjs
// Goals: keystroke under 16 ms, home tick under 4 ms, note keystroke under 16 ms.
import { existsSync } from "node:fs";
import { createRequire, register } from "node:module";
import { fileURLToPath } from "node:url";
import { clockTicks } from "./clockTicks.mjs";
import { eventRecord } from "../testkit/records.mjs";

process.env.TZ = "Europe/Moscow";
register("../web/e2e/ts-hooks.mjs", import.meta.url);
const { serveStatic } = await import("../web/e2e/serve.ts");
const { chromium } = createRequire(new URL("../web/package.json", import.meta.url))("playwright-core");

// TRELVIK_DIST names another build (an A/B run of two builds side by side).
const DIST = process.env.TRELVIK_DIST ?? fileURLToPath(new URL("../dist", import.meta.url));
const CHROMIUM = process.env.TRELVIK_CHROMIUM ?? "/usr/bin/chromium";
if (!existsSync(`${DIST}/index.html`)) {
  console.error("notes bench: dist/index.html is missing; build the page first (cd web && npm run build)");
  process.exit(1);
}

const AT = new Date("2026-03-04T10:30:20+03:00");
const SCHEDULES = ["#3E63DD", "#30A46C", "#E5484D", "#FFC53D"].map((color, i) => ({
  id: `s${i}`,
  name: `Schedule ${i}`,
  color,
  icon: "📚",
  visible: true,
  position: i,
  createdAt: "2026-01-01T00:00:00.000Z",
}));
const WORDS = [
  "лекция",
  "семинар",
  "практика",
  "проект",
  "задача",
  "отчёт",
  "встреча",
  "курс",
  "тема",
  "итог",
  "notes",
  "review",
];

let seed = 20260304;
const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648), seed / 2_147_483_648);
const pick = (list) => list[Math.floor(random() * list.length)];
const pad = (n) => String(n).padStart(2, "0");
const words = (n) => Array.from({ length: n }, () => pick(WORDS)).join(" ");

/** 10,000 events around the clock's day: seven in ten one-off within a year back and a month ahead, the rest daily or weekly series. */
function makeEvents() {
  const events = [];
  for (let i = 0; i < 10_000; i++) {
    const d = new Date(2026, 2, 4 - Math.floor(random() * 365) + (random() < 0.3 ? 30 : 0));
    const day = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    const h = 7 + Math.floor(random() * 12);
    const start = `${day}T${pad(h)}:${pad(Math.floor(random() * 4) * 15)}`;
    const end = `${day}T${pad(h + 1)}:${start.slice(14)}`;
    const r = random();
    const recurrence =
      r < 0.7
        ? { kind: "none" }
        : r < 0.85
          ? { kind: "daily", interval: 1 + Math.floor(random() * 3) }
          : { kind: "weekly", days: [1 + Math.floor(random() * 5)], interval: 1 };
    const summaries = random() < 0.2 ? { [day]: words(12) } : {};
    events.push(
      eventRecord({
        id: `e${i}`,
        scheduleId: `s${i % 4}`,
        title: `${pick(WORDS)} ${i}`,
        start,
        end,
        recurrence,
        location: random() < 0.3 ? `ауд. ${100 + (i % 300)}` : "",
        note: random() < 0.2 ? words(8) : "",
        tags: random() < 0.3 ? [pick(WORDS)] : [],
        summaries,
      }),
    );
  }
  return events;
}

function paragraphDoc(wordCount, perParagraph = 100) {
  const content = [];
  for (let n = 0; n < wordCount; n += perParagraph)
    content.push({
      type: "paragraph",
      content: [{ type: "text", text: words(Math.min(perParagraph, wordCount - n)) }],
    });
  return JSON.stringify({ type: "doc", content });
}

function makeNotes(first) {
  return Array.from({ length: 200 }, (_, i) => ({
    id: `n${i}`,
    title: `${pick(WORDS)} ${i}`,
    scheduleId: `s${i % 4}`,
    content: i === 0 && first ? first : paragraphDoc(150 + Math.floor(random() * 400)),
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: `2026-02-${pad(1 + (i % 28))}T10:00:00.000Z`,
  }));
}

const server = await serveStatic(DIST);
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
});

async function openView(view, data, extra = {}) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await page.goto(`${server.url}/e2e-blank`);
  await page.evaluate(
    ([d, x]) => {
      localStorage.setItem("trelvik.seeded", "1");
      localStorage.setItem("trelvik.preview-data", JSON.stringify(d));
      for (const [k, v] of Object.entries(x)) localStorage.setItem(k, v);
    },
    [data, extra],
  );
  await page.clock.install({ time: AT });
  await page.goto(`${server.url}/index.html?view=${view}`);
  await page.waitForSelector("h1", { timeout: 30_000 });
  await page.waitForTimeout(800);
  return { page, close: () => context.close() };
}

function stats(list) {
  const s = [...list].sort((a, b) => a - b);
  return {
    median: s[Math.floor(s.length / 2)],
    p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))],
    max: s[s.length - 1],
  };
}
const fmt = ({ median, p95 }) => `median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms`;

const data = {
  schedules: SCHEDULES,
  events: makeEvents(),
  links: [],
  notes: makeNotes(paragraphDoc(20_000)),
  settings: {},
};

async function paletteKeys() {
  const { page, close } = await openView("today", data);
  try {
    await page.keyboard.press("Control+KeyK");
    await page.waitForSelector('[role="listbox"]');
    return await page.evaluate(async () => {
      const input = document.querySelector('[role="dialog"] input');
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const task = () =>
        new Promise((r) => {
          const c = new MessageChannel();
          c.port1.onmessage = () => r();
          c.port2.postMessage(0);
        });
      // The page's clock is a test clock; the real one times.
      const performance = globalThis.__pwClock?.builtins.performance ?? globalThis.performance;
      const typed = [
        "л",
        "ле",
        "лек",
        "лекц",
        "лекци",
        "лекция",
        "лекци",
        "лекц",
        "лек",
        "ле",
        "л",
        "",
        "с",
        "се",
        "сем",
        "а",
        "ау",
        "ауд",
        "ауд.",
        "ауд. 1",
        "ауд. 12",
        "n",
        "no",
        "not",
        "note",
        "notes",
        "",
        "e",
        "et",
        "ито",
      ];
      const times = [];
      const script = [];
      const idle = [];
      let shown = 0;
      for (let round = 0; round < 4; round++) {
        for (const text of typed) {
          const t0 = performance.now();
          setValue.call(input, text);
          input.dispatchEvent(new Event("input", { bubbles: true }));
          // React renders the palette synchronously inside the event: this part is the page's own script.
          script.push(performance.now() - t0);
          await task();
          document.body.getBoundingClientRect();
          times.push(performance.now() - t0);
          shown = Math.max(shown, document.querySelectorAll('[role="option"]').length);
          // The same wait with nothing typed: what the page's own timers (the reminder scan over all events) add.
          const t1 = performance.now();
          await task();
          document.body.getBoundingClientRect();
          idle.push(performance.now() - t1);
        }
      }
      return { times, script, idle, shown };
    });
  } finally {
    await close();
  }
}

async function homeTicks() {
  const { page, close } = await openView("home", data);
  try {
    await page.waitForSelector("[data-hero]");
    await page.clock.pauseAt(new Date((await page.evaluate(() => Date.now())) + 1000));
    // 120 ticks cross two minute boundaries; those are reported apart.
    const { tick, idle } = await clockTicks(page, 120);
    return { tick, idle };
  } finally {
    await close();
  }
}

async function noteKeys() {
  const { page, close } = await openView("notes", data, { "trelvik.note": "n0" });
  try {
    await page.waitForSelector(".note-prose", { timeout: 30_000 });
    return await page.evaluate(async () => {
      const editor = document.querySelector(".note-prose").editor;
      if (!editor) throw new Error("the editor is not reachable from its element");
      const task = () =>
        new Promise((r) => {
          const c = new MessageChannel();
          c.port1.onmessage = () => r();
          c.port2.postMessage(0);
        });
      const performance = globalThis.__pwClock?.builtins.performance ?? globalThis.performance;
      editor.commands.focus("end");
      const times = [];
      const script = [];
      const text = "итоги занятия по теме ";
      for (let i = 0; i < 120; i++) {
        const t0 = performance.now();
        // What a typed character does: one text insertion through the editor's transaction.
        editor.view.dispatch(editor.state.tr.insertText(text[i % text.length]));
        script.push(performance.now() - t0);
        await task();
        document.body.getBoundingClientRect();
        times.push(performance.now() - t0);
      }
      return { times, script, words: document.querySelector("[data-note-status]")?.textContent ?? "" };
    });
  } finally {
    await close();
  }
}

const { loadavg, cpus } = await import("node:os");
console.log(`(load average ${loadavg()[0].toFixed(1)} on ${cpus().length} processors while measuring)`);
try {
  const palette = await paletteKeys();
  console.log(
    `Palette keystroke over 10,000 events and 200 notes (up to ${palette.shown} rows): ${fmt(stats(palette.times))}, worst ${stats(palette.times).max.toFixed(1)} ms` +
      ` (of which the list's script ${fmt(stats(palette.script))}; the same wait with nothing typed ${fmt(stats(palette.idle))}); goal under 16 ms`,
  );
  const home = await homeTicks();
  const sorted = [...home.tick].sort((a, b) => a - b);
  const ordinary = stats(sorted.slice(0, sorted.length - 2));
  const minute = sorted.slice(-2);
  console.log(
    `Home, one-second tick with 10,000 events: ${fmt(ordinary)}; the clock's own step ${fmt(stats(home.idle))}; ` +
      `the two ticks crossing a minute ${minute.map((m) => m.toFixed(1)).join(" and ")} ms; goal under 4 ms`,
  );
  const note = await noteKeys();
  console.log(
    `Typing in a 20,000-word note (${note.words.split(" · ")[0]}): ${fmt(stats(note.times))}, worst ${stats(note.times).max.toFixed(1)} ms` +
      ` (of which the editor's script ${fmt(stats(note.script))}); goal under 16 ms`,
  );
} finally {
  await browser.close();
  await server.close();
}
