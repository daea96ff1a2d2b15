// The page's own memory while idle: the built page in Chromium with 10,000
// events under a fake clock, every screen visited, then an hour of simulated
// idle (every 1 s, 15 s, 30 s and 5 min loop runs as it would), read every
// 5 minutes as the JS heap after a full collection, the DOM nodes and the
// listeners. WebKit has no heap figure of its own to read; what our code
// keeps per tick shows here the same.
//   cd web && npm run build && node bench/idle.bench.mjs
const { launchBuiltPage } = await import("./builtPage.mjs");
const { addBenchEvents } = await import("../../bench/benchEvents.mjs");

const EVENTS = Number(process.env.BENCH_EVENTS ?? 10000);
const MINUTES = 60;
// An occurrence goes on at the start, so the Today screen shows its second clock.
const NOW = new Date("2026-12-17T09:20:00+03:00");
const SETTLE_MIN = 20;

async function idleCourse(browser, url, lastView) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, timezoneId: "Europe/Moscow" });
  const page = await context.newPage();
  await page.goto(`${url}/e2e-blank`);
  await page.evaluate(() => {
    localStorage.setItem("trelvik.seeded", "1");
    localStorage.setItem(
      "trelvik.preview-data",
      JSON.stringify({ schedules: [], events: [], links: [], notes: [], settings: {} }),
    );
  });
  await page.clock.install({ time: NOW });
  await page.goto(`${url}/index.html${lastView === "widget" ? "#widget" : ""}`);
  await page.waitForFunction(() => window.__TRELVIK_DATA__?.getState().ready === true);
  await page.evaluate(addBenchEvents, EVENTS);
  if (lastView !== "widget") {
    const screens = await page.evaluate(() => document.querySelectorAll("nav button").length);
    for (let i = 0; i < screens; i++) {
      await page.evaluate((i) => document.querySelectorAll("nav button")[i].click(), i);
      await page.clock.runFor(2000);
    }
    await page.evaluate(
      (v) =>
        [...document.querySelectorAll("nav button")][
          v === "today" ? 1 : document.querySelectorAll("nav button").length - 1
        ].click(),
      lastView,
    );
  }
  await page.clock.runFor(5000);
  const cdp = await context.newCDPSession(page);
  const read = async () => {
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    const { nodes, jsEventListeners } = await cdp.send("Memory.getDOMCounters");
    return { heap: usedSize, nodes, listeners: jsEventListeners };
  };
  const course = [await read()];
  for (let m = 1; m <= MINUTES; m++) {
    await page.clock.runFor(60_000);
    if (m % 5 === 0) course.push(await read());
  }
  await context.close();
  return course;
}

const { server, browser, close } = await launchBuiltPage("idle");
try {
  for (const view of ["settings", "today", "widget"]) {
    const course = await idleCourse(browser, server.url, view);
    const settled = course[SETTLE_MIN / 5];
    const last = course[course.length - 1];
    const kib = (b) => `${b >= 0 ? "+" : ""}${(b / 1024).toFixed(0)} KiB`;
    const where = view === "widget" ? "the widget" : `the main window on ${view}`;
    console.log(
      `${where}, ${MINUTES} simulated idle minutes with ${EVENTS} events: JS heap after GC ${kib(last.heap - settled.heap)} from minute ${SETTLE_MIN} on ` +
        `(${kib(settled.heap - course[0].heap)} before), DOM nodes ${course[0].nodes} → ${last.nodes}, listeners ${course[0].listeners} → ${last.listeners} (goal: no growth); ` +
        `every 5 min, MiB: ${course.map((c) => (c.heap / 1048576).toFixed(2)).join(" ")}`,
    );
  }
} finally {
  await close();
}
