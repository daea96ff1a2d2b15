// The main window's reminder scan in Chromium: 2,000 events of which 200 are
// daily series, scanned as every 15 s, the page's own code bundled as it is.
//   node bench/reminders.bench.mjs
// The figure is one scan (visible events, the largest lead, the expansion of
// the next minutes and the due rule), median and 95th percentile over many
// scans at successive moments, and the longest (the hourly scan that works
// out which events may be reminded). Goal: under 5 ms per scan.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { eventRecord } from "../testkit/records.mjs";

process.env.TZ = "Europe/Moscow";
const web = fileURLToPath(new URL("../web/", import.meta.url));
const requireWeb = createRequire(new URL("../web/package.json", import.meta.url));
const { build } = await import(requireWeb.resolve("vite"));
const { chromium } = requireWeb("playwright-core");

const SCANS = 400;

const bundled = await build({
  configFile: false,
  root: web,
  logLevel: "silent",
  define: { "process.env.NODE_ENV": JSON.stringify("production") },
  build: {
    write: false,
    minify: true,
    target: "es2022",
    lib: { entry: `${web}bench/reminderScan.entry.ts`, formats: ["iife"], name: "ReminderScan", fileName: "scan" },
  },
});
const code = (Array.isArray(bundled) ? bundled[0] : bundled).output[0].code;

function dataSet(now) {
  const pad = (n) => String(n).padStart(2, "0");
  const text = (d) =>
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;
  const events = Array.from({ length: 2000 }, (_, i) => {
    const daily = i % 10 === 0;
    // Series began up to a year ago; one-off events lie within two months either side.
    const day = daily ? -((i * 7) % 365) : ((i * 7) % 121) - 60;
    const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() + day, 7 + (i % 14), (i * 5) % 60);
    const end = new Date(start.getTime() + 45 * 60_000);
    return eventRecord({
      id: `e${i}`,
      scheduleId: `s${i % 4}`,
      title: `Event ${i}`,
      start: text(start),
      end: text(end),
      allDay: i % 50 === 1,
      recurrence: daily ? { kind: "daily", interval: 1 + (i % 3 === 0 ? 1 : 0) } : { kind: "none" },
      exceptions: daily && i % 20 === 0 ? [text(now).slice(0, 10)] : [],
      remindMin: i % 7 === 0 ? 30 : null,
    });
  });
  const schedules = [0, 1, 2, 3].map((i) => ({
    id: `s${i}`,
    name: `S${i}`,
    color: "#3E63DD",
    icon: "",
    visible: i !== 3,
    position: i,
    createdAt: "",
  }));
  return { schedules, events, settings: { notifyBeforeMin: 10 } };
}

const browser = await chromium.launch({
  executablePath: process.env.TRELVIK_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
});
try {
  const page = await browser.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.setContent("<!doctype html><title>reminder scan</title>");
  await page.addScriptTag({ content: code });
  const now = new Date(2026, 2, 4, 9, 0);
  const result = await page.evaluate(
    ({ data, start, scans }) => {
      const { dueNow } = window.ReminderScan;
      const notified = new Set();
      const times = [];
      let due = 0;
      for (let i = 0; i < scans; i++) {
        const at = start + i * 15_000;
        const t0 = performance.now();
        const found = dueNow(data, at, notified);
        times.push(performance.now() - t0);
        for (const o of found) notified.add(o.key);
        due += found.length;
      }
      return { times: times.slice(20), due }; // the first scans compile the code
    },
    { data: dataSet(now), start: now.getTime(), scans: SCANS },
  );
  const s = [...result.times].sort((a, b) => a - b);
  const median = s[Math.floor(s.length / 2)];
  const p95 = s[Math.min(s.length - 1, Math.floor(s.length * 0.95))];
  console.log(
    `reminder scan, 2,000 events (200 daily series), ${result.times.length} scans over ${((SCANS * 15) / 60).toFixed(0)} min, ` +
      `${result.due} reminders due: median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms, longest ${s[s.length - 1].toFixed(2)} ms ` +
      `(the scan that works out the next hour's events anew) (goal: under 5 ms)`,
  );
} finally {
  await browser.close();
}
