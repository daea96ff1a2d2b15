// Render time of the calendar screens in Chromium with the built page:
// the Week with a busy but ordinary 300 occurrences (from nothing, after one
// event changed, and each step of a block dragged), the Month with 2,000 in
// its six weeks, the Week with 2,000 for comparison, and the Today screen's
// once-a-second update.
//   cd web && npm run build && cd .. && node bench/views.bench.mjs
// Each figure is the time from the store change (the pointer's move) to the
// frame that shows it painted, median and 95th percentile of many rounds;
// the change is made at the start of a frame, so the wait for a frame is
// left out. The time to the DOM laid out is printed beside it, and the
// Today tick is timed to laid out. "From nothing" stores fresh copies of the
// records each round, so no cache kept from the round before flatters it.
// The week draws the blocks in view first and the others in a second pass
// once that frame is painted: both times are printed, and how many blocks the
// first frame holds beside how many of them the scrolled grid shows. A few renders more run under the browser's
// tracing, and their main-thread time is printed by kind (script, style,
// layout, paint).
// Goals: the 300-occurrence week under 25 ms and a drag step under 16 ms,
// the 2,000-occurrence month under 30 ms, a Today tick under 4 ms.
// BENCH_VIEWS=month (or week, today, agenda; a comma list) runs only those parts.
import { clockTicks } from "./clockTicks.mjs";
import { eventRecord } from "../testkit/records.mjs";

const { installStoreTiming, launchBuiltPage, stats, fmt, traceStages, fmtStages } =
  await import("../web/bench/builtPage.mjs");

const PARTS = process.env.BENCH_VIEWS?.split(",").map((p) => p.trim()) ?? ["week", "month", "today", "agenda"];
const ROUNDS = 15;
const DRAG_STEPS = 40;
const STAGE_ROUNDS = 5;
const TICKS = 60;
const SCHEDULES = ["#3E63DD", "#30A46C", "#E5484D", "#FFC53D"].map((color, i) => ({
  id: `s${i}`,
  name: `Schedule ${i}`,
  color,
  icon: "📚",
  visible: true,
  position: i,
  createdAt: "2026-01-01T00:00:00.000Z",
}));

const { server, browser, close: closeAll } = await launchBuiltPage("views");

/** A page of the main window on a view, with the data set stored before it loads. */
async function openView(view, data, clockAt) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await installStoreTiming(context);
  const page = await context.newPage();
  await page.goto(`${server.url}/e2e-blank`);
  await page.evaluate((d) => {
    localStorage.setItem("trelvik.seeded", "1");
    localStorage.setItem("trelvik.preview-data", JSON.stringify(d));
  }, data);
  if (clockAt) await page.clock.install({ time: clockAt });
  await page.goto(`${server.url}/index.html?view=${view}`);
  await page.waitForSelector("h1");
  await page.waitForTimeout(500);
  // Paused a moment after the page's own now: a slow load may have run the clock past any fixed moment.
  if (clockAt) await page.clock.pauseAt(new Date((await page.evaluate(() => Date.now())) + 1000));
  return { page, close: () => context.close() };
}

/**
 * Rounds of: no events → `count` events spread over `days` days from the
 * first day of the shown period (and then one of them changed), timed in
 * the page until the DOM is updated and laid out.
 */
async function renderRounds(view, count, days, firstDayOffset) {
  const { page, close } = await openView(view, {
    schedules: SCHEDULES,
    events: [],
    links: [],
    notes: [],
    settings: {},
  });
  try {
    const result = await page.evaluate(
      async ({ count, days, firstDayOffset, rounds, dragSteps }) => {
        const task = window.__benchTask;
        let seed = 20260304;
        const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648), seed / 2_147_483_648);
        const pad = (n) => String(n).padStart(2, "0");
        const today = new Date();
        const monday = new Date(
          today.getFullYear(),
          today.getMonth(),
          today.getDate() - ((today.getDay() + 6) % 7) + firstDayOffset,
        );
        const events = Array.from({ length: count }, (_, i) => {
          const d = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + Math.floor(random() * days));
          const day = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
          const s = 7 * 60 + Math.floor(random() * 56) * 15;
          const e = Math.min(s + 15 * (1 + Math.floor(random() * 8)), 23 * 60 + 59);
          const t = (m) => `${pad(Math.floor(m / 60))}:${pad(m % 60)}`;
          return {
            id: `e${i}`,
            scheduleId: `s${i % 4}`,
            title: `Event ${i}`,
            start: `${day}T${t(s)}`,
            end: `${day}T${t(e)}`,
            allDay: false,
            recurrence: { kind: "none" },
            location: i % 3 === 0 ? "Room 101" : "",
            note: "",
            url: "",
            tags: i % 5 === 0 ? ["study"] : [],
            exceptions: [],
            done: [],
            summaries: {},
            remindMin: null,
            sourceKey: null,
            createdAt: "2026-01-01T00:00:00.000Z",
            updatedAt: "2026-01-01T00:00:00.000Z",
          };
        });
        // The same number of bare positioned boxes with their titles, built by
        // hand: the floor any renderer of this many blocks stands on.
        const floor = [];
        const host = document.querySelector("[data-week-grid], [data-month-grid]") ?? document.body;
        for (let r = 0; r < rounds; r++) {
          const box = document.createElement("div");
          box.style.cssText = "position:absolute;inset:0";
          const { painted } = await window.__benchFrame(() => {
            for (const e of events) {
              const b = document.createElement("div");
              b.style.cssText = `position:absolute;top:${(parseInt(e.start.slice(11, 13)) - 7) * 40}px;left:0;width:20%;height:30px;overflow:hidden;background:#3E63DD`;
              b.textContent = e.title;
              box.append(b);
            }
            host.append(box);
          });
          floor.push(painted);
          box.remove();
          await task();
        }
        // The week opens two hours before now: without a fixed place, how many blocks are in
        // view (and drawn first) would depend on the hour the bench runs. 10:30 is what it
        // shows at 12:30, of hours 0 to 24.
        const grid = document.querySelector("[data-week-grid]");
        if (grid) grid.scrollTop = (grid.scrollHeight * 10.5) / 24;
        await task();
        // Off-screen blocks come in a second pass: "complete" waits for all of them.
        const all = () => document.querySelectorAll("[data-occurrence]").length;
        window.__TRELVIK_DATA__.setState({ events });
        for (let i = 0; i < 50; i++) await task();
        const expected = all();
        window.__benchEvents = events;
        // What the timed frame holds: the blocks drawn in it, and how many of those the scrolled grid shows.
        let first = null;
        if (grid) {
          const store = window.__TRELVIK_DATA__;
          store.setState({ events: [] });
          await task();
          await new Promise((resolve) => requestAnimationFrame(() => task().then(resolve)));
          first = await new Promise((resolve) =>
            requestAnimationFrame(() => {
              store.setState({ events: structuredClone(events) });
              queueMicrotask(() => {
                const view = grid.getBoundingClientRect();
                const blocks = [...grid.querySelectorAll("[data-occurrence]")];
                const seen = blocks.filter((b) => {
                  const box = b.getBoundingClientRect();
                  return box.bottom > view.top && box.top < view.bottom;
                }).length;
                resolve({ drawn: blocks.length, seen });
              });
            }),
          );
          for (let i = 0; i < 50 && all() < expected; i++) await task();
        }
        const { full, fullLayout, complete, one } = await window.__benchStoreRounds(
          events,
          rounds,
          0,
          () => all() >= expected,
          true,
        );
        const drag = [];
        // Steps of a block dragged down a quarter of an hour (one snap) at a time, then back up.
        const block = document.querySelector("[data-week-grid] [data-occurrence]");
        if (block && dragSteps > 0) {
          const box = block.getBoundingClientRect();
          const x = box.left + box.width / 2;
          const y0 = box.top + 4;
          const pointer = (type, y) =>
            new PointerEvent(type, {
              bubbles: true,
              cancelable: true,
              clientX: x,
              clientY: y,
              pointerId: 1,
              pointerType: "mouse",
              button: 0,
              buttons: 1,
            });
          block.dispatchEvent(pointer("pointerdown", y0));
          await task();
          // Past the threshold that starts the drag; not timed.
          block.dispatchEvent(pointer("pointermove", y0 + 16));
          await task();
          for (let i = 0; i < dragSteps; i++) {
            const y = y0 + 16 * (i < dragSteps / 2 ? i + 2 : dragSteps - i);
            // The block's position has changed once React has committed the step.
            const was = block.style.top;
            drag.push(
              (
                await window.__benchFrame(
                  () => block.dispatchEvent(pointer("pointermove", y)),
                  () => block.style.top !== was,
                )
              ).painted,
            );
          }
          block.dispatchEvent(new PointerEvent("pointercancel", { bubbles: true, pointerId: 1 }));
          await task();
        }
        return { full, fullLayout, complete, one, floor, drag, shown: all(), first };
      },
      { count, days, firstDayOffset, rounds: ROUNDS, dragSteps: view === "week" ? DRAG_STEPS : 0 },
    );
    // A few more renders from nothing under the browser's tracing: where the time goes.
    const stages = await traceStages(page, () =>
      page.evaluate(async (rounds) => {
        const store = window.__TRELVIK_DATA__;
        for (let r = 0; r < rounds; r++) {
          store.setState({ events: [] });
          await window.__benchTask();
          await new Promise((resolve) => requestAnimationFrame(() => window.__benchTask().then(resolve)));
          const fresh = structuredClone(window.__benchEvents);
          await window.__benchFrame(() => store.setState({ events: fresh }));
          for (let i = 0; i < 100; i++) await window.__benchTask();
        }
      }, STAGE_ROUNDS),
    );
    return { ...result, stages };
  } finally {
    await close();
  }
}

/** Ticks of the Today screen's clock with 40 occurrences today and 2,000 in the following weeks. */
async function todayTicks() {
  const at = new Date("2026-03-04T12:30:00+03:00");
  const pad = (n) => String(n).padStart(2, "0");
  const events = [];
  for (let i = 0; i < 2040; i++) {
    const d = i < 40 ? 4 : 5 + (i % 56);
    const day = new Date(2026, 2, d);
    const text = `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
    const s = 7 * 60 + ((i * 37) % 56) * 15;
    const t = (m) => `${pad(Math.floor(m / 60))}:${pad(m % 60)}`;
    events.push(
      eventRecord({
        id: `e${i}`,
        scheduleId: `s${i % 4}`,
        title: `Event ${i}`,
        start: `${text}T${t(s)}`,
        end: `${text}T${t(Math.min(s + 45, 1439))}`,
      }),
    );
  }
  const { page, close } = await openView(
    "today",
    { schedules: SCHEDULES, events, links: [], notes: [], settings: {} },
    at,
  );
  try {
    return await clockTicks(page, TICKS);
  } finally {
    await close();
  }
}

const { loadavg, cpus } = await import("node:os");
console.log(`(load average ${loadavg()[0].toFixed(1)} on ${cpus().length} processors while measuring)`);
try {
  for (const count of PARTS.includes("week") ? [300, 2000] : []) {
    const week = await renderRounds("week", count, 7, 0);
    const ratio = stats(week.full).median / stats(week.floor).median;
    const goal = count === 300 ? "; goal under 25 ms" : " (no goal at this size)";
    console.log(
      `Week, ${count} occurrences (${week.shown} blocks drawn; ${week.first.drawn} in the first frame, ${week.first.seen} of them in view): ` +
        `render to painted (the blocks in view) ${fmt(stats(week.full))}${goal}; ` +
        `to laid out ${fmt(stats(week.fullLayout))}; every block in the document ${fmt(stats(week.complete))}; one event changed ${fmt(stats(week.one))}; ` +
        `${count} bare boxes by hand ${fmt(stats(week.floor))} (render ${ratio.toFixed(1)}× that)`,
    );
    console.log(
      `Week, ${count} occurrences, where a render's time goes (main thread, mean of ${STAGE_ROUNDS}): ${fmtStages(week.stages)}`,
    );
    if (count === 300)
      console.log(
        `Week, 300 occurrences, a block dragged: ${week.drag.length} steps, ${fmt(stats(week.drag))}; goal under 16 ms`,
      );
  }
  const month = PARTS.includes("month") && (await renderRounds("month", 2000, 42, -7));
  if (month)
    console.log(
      `Month, 2,000 occurrences (${month.shown} chips drawn): render to painted ${fmt(stats(month.full))}; goal under 30 ms; ` +
        `to laid out ${fmt(stats(month.fullLayout))}; one event changed ${fmt(stats(month.one))}`,
    );
  if (month)
    console.log(
      `Month, 2,000 occurrences, where a render's time goes (main thread, mean of ${STAGE_ROUNDS}): ${fmtStages(month.stages)}`,
    );
  if (PARTS.includes("today")) {
    const today = await todayTicks();
    const tick = stats(today.tick);
    const idle = stats(today.idle);
    console.log(
      `Today, one-second tick with 2,040 occurrences loaded (countdown ${today.countdown}): ${fmt(tick)}; ` +
        `the clock's own step ${fmt(idle)}; tick minus step ${(tick.median - idle.median).toFixed(1)} ms; goal under 4 ms`,
    );
  }
  if (PARTS.includes("agenda")) {
    const { agendaRender } = await import("./agendaRender.mjs");
    await agendaRender(openView);
  }
} finally {
  await closeAll();
}
