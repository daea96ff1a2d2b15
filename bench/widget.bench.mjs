// The mini widget's once-a-second update in Chromium with the built page:
// 2,000 events stored (40 of them today and tomorrow), a focus session
// running, the pointer away and then over the card.
//   cd web && npm run build && cd .. && node bench/widget.bench.mjs
// Each figure is the time of one clock second in the page (its timers run
// and the DOM is laid out), median and 95th percentile, beside the clock's
// own cost for a step in which no timer is due. Goal: under 2 ms.
import { existsSync } from "node:fs";
import { createRequire, register } from "node:module";
import { fileURLToPath } from "node:url";
import { clockTicks } from "./clockTicks.mjs";
import { eventRecord } from "../testkit/records.mjs";

process.env.TZ = "Europe/Moscow";
register("../web/e2e/ts-hooks.mjs", import.meta.url);
const { serveStatic, BLANK_PATH } = await import("../web/e2e/serve.ts");
const { chromium } = createRequire(new URL("../web/package.json", import.meta.url))("playwright-core");

// TRELVIK_DIST names another build (an A/B run of two builds side by side).
const DIST = process.env.TRELVIK_DIST ?? fileURLToPath(new URL("../dist", import.meta.url));
if (!existsSync(`${DIST}/index.html`)) {
  console.error("widget bench: dist/index.html is missing; build the page first (cd web && npm run build)");
  process.exit(1);
}
const TICKS = 120;
const AT = new Date("2026-03-04T12:30:00+03:00");

function dataSet() {
  const pad = (n) => String(n).padStart(2, "0");
  const hm = (m) => `${pad(Math.floor(m / 60))}:${pad(m % 60)}`;
  const events = Array.from({ length: 2000 }, (_, i) => {
    // 40 today and tomorrow, the rest spread over the following eight weeks.
    const day = new Date(2026, 2, i < 40 ? 4 + (i % 2) : 6 + (i % 56));
    const text = `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
    const s = 7 * 60 + ((i * 37) % 56) * 15;
    return eventRecord({
      id: `e${i}`,
      scheduleId: `s${i % 4}`,
      title: `Event ${i}`,
      start: `${text}T${hm(s)}`,
      end: `${text}T${hm(Math.min(s + 45, 1439))}`,
      recurrence: { kind: i % 10 === 0 ? "daily" : "none", interval: 1 },
    });
  });
  const schedules = ["#3E63DD", "#30A46C", "#E5484D", "#FFC53D"].map((color, i) => ({
    id: `s${i}`,
    name: `Schedule ${i}`,
    color,
    icon: "📚",
    visible: true,
    position: i,
    createdAt: "2026-01-01T00:00:00.000Z",
  }));
  return { schedules, events, links: [], notes: [], settings: { widgetSize: "l" } };
}

const stats = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))] };
};
const fmt = ({ median, p95 }) => `median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms`;

const server = await serveStatic(DIST);
const browser = await chromium.launch({
  executablePath: process.env.TRELVIK_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
});
try {
  const context = await browser.newContext({ viewport: { width: 322, height: 400 } });
  const page = await context.newPage();
  await page.goto(`${server.url}${BLANK_PATH}`);
  await page.evaluate(
    ({ data, at }) => {
      localStorage.setItem("trelvik.seeded", "1");
      localStorage.setItem("trelvik.preview-data", JSON.stringify(data));
      const session = {
        eventKey: "free",
        eventTitle: "Free",
        eventEnd: at + 43_200_000,
        phase: "work",
        phaseStart: at,
        phaseEnd: at + 1_500_000,
        pausedLeft: null,
        round: 1,
      };
      localStorage.setItem("trelvik.focus", JSON.stringify(session));
    },
    { data: dataSet(), at: AT.getTime() },
  );
  await page.clock.install({ time: AT });
  await page.goto(`${server.url}/index.html#widget`);
  await page.waitForSelector("[data-countdown]");
  await page.clock.pauseAt(new Date((await page.evaluate(() => Date.now())) + 1000));
  const stored = dataSet().events.length;
  // The widget keeps only the events of the days it shows.
  const held = await page.evaluate(() => window.__TRELVIK_DATA__?.getState().events.length ?? 0);

  const measure = () => clockTicks(page, TICKS);

  await measure(); // warm-up: the first seconds compile the code and start the fade
  const away = await measure();
  await page.hover("[data-widget-card]");
  await measure();
  const over = await measure();
  for (const [name, r] of [
    ["pointer away (information layer, focus chip)", away],
    ["pointer over (focus layer, large dial)", over],
  ]) {
    const t = stats(r.tick);
    const i = stats(r.idle);
    console.log(
      `Widget, one-second update with ${stored} events stored (${held} in the widget), ${name}: ${fmt(t)}; the clock's own step ${fmt(i)}; ` +
        `update minus step ${(t.median - i.median).toFixed(2)} ms; goal under 2 ms`,
    );
  }
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
