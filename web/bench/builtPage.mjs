// What the page benchmarks share: the built page served locally, Debian's
// Chromium, and the median and 95th percentile of their rounds.
import { existsSync } from "node:fs";
import { createRequire, register } from "node:module";
import { fileURLToPath } from "node:url";

process.env.TZ = "Europe/Moscow";
register("../e2e/ts-hooks.mjs", import.meta.url);
const { serveStatic } = await import("../e2e/serve.ts");
const { chromium } = createRequire(import.meta.url)("playwright-core");

// TRELVIK_DIST names another build (an A/B run of two builds side by side).
const DIST = process.env.TRELVIK_DIST ?? fileURLToPath(new URL("../../dist", import.meta.url));
const CHROMIUM = process.env.TRELVIK_CHROMIUM ?? "/usr/bin/chromium";

/** The server of dist/ and a headless Chromium; exits when the page was not built. */
export async function launchBuiltPage(name) {
  if (!existsSync(`${DIST}/index.html`)) {
    console.error(`${name} bench: dist/index.html is missing; build the page first (cd web && npm run build)`);
    process.exit(1);
  }
  const server = await serveStatic(DIST);
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
  return {
    server,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}

/** Median and 95th percentile of a list of milliseconds. */
export function stats(list) {
  const s = [...list].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))] };
}

export const fmt = ({ median, p95 }) => `median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms`;

/**
 * Gives every page of the context `__benchTask()` (the next task, after
 * React's commit), `__benchTimed(change)` (milliseconds from a change to the
 * DOM updated and laid out), `__benchFrame(change, drawn?)` (milliseconds
 * from a change to the DOM laid out and to the frame that shows it painted)
 * and `__benchStoreRounds(events, rounds, index, whole?, frames?)`: rounds
 * of no events → fresh copies of all of them (`full`) → the one at the index
 * changed (`one`), through the data store's handle; with `whole()`, also the
 * time until it is true (`complete`); with `frames`, `full` and `one` are
 * times to painted and `fullLayout` the first's times to laid out.
 */
export function installStoreTiming(context) {
  return context.addInitScript(() => {
    window.__benchTask = () =>
      new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    window.__benchTimed = async (change) => {
      const t0 = performance.now();
      change();
      await window.__benchTask();
      document.body.getBoundingClientRect();
      return performance.now() - t0;
    };
    // The change is made at the start of a frame, in its animation callback,
    // so the time holds the work and not the wait for the next frame. A store
    // change is committed by React in a microtask and drawn in that very
    // frame; a pointer's move is committed in a task of its own (until
    // drawn() is true) and drawn in the next frame, whose wait is left out.
    window.__benchFrame = (change, drawn) =>
      new Promise((resolve) => {
        const afterTask = (then) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = then;
          channel.port2.postMessage(0);
        };
        requestAnimationFrame(() => {
          const t0 = performance.now();
          performance.mark("bench-frame");
          change();
          if (!drawn) {
            queueMicrotask(() => {
              document.body.getBoundingClientRect();
              const layout = performance.now() - t0;
              afterTask(() => {
                performance.measure("bench-frame", "bench-frame");
                resolve({ at: t0, layout, painted: performance.now() - t0 });
              });
            });
            return;
          }
          const settle = (tries) => {
            if (!drawn() && tries > 0) return afterTask(() => settle(tries - 1));
            document.body.getBoundingClientRect();
            const layout = performance.now() - t0;
            requestAnimationFrame(() => {
              const t1 = performance.now();
              afterTask(() => {
                performance.measure("bench-frame", "bench-frame");
                resolve({ at: t0, layout, painted: layout + performance.now() - t1 });
              });
            });
          };
          afterTask(() => settle(100));
        });
      });
    window.__benchStoreRounds = async (events, rounds, index, whole, frames) => {
      const store = window.__TRELVIK_DATA__;
      if (!store) throw new Error("the data store handle is missing (the page is not under automation)");
      const full = [];
      const fullLayout = [];
      const complete = [];
      const one = [];
      // The moment of the change, the time to laid out and the time measured.
      const timed = async (change) => {
        if (frames) return window.__benchFrame(change);
        const at = performance.now();
        const ms = await window.__benchTimed(change);
        return { at, layout: ms, painted: ms };
      };
      for (let r = 0; r < rounds; r++) {
        store.setState({ events: [] });
        await window.__benchTask();
        // The emptied view drawn first, so the timed frame draws the change alone.
        if (frames) await new Promise((resolve) => requestAnimationFrame(() => window.__benchTask().then(resolve)));
        // Fresh records, as a load or an import gives: nothing remembered of the last round applies.
        const fresh = structuredClone(events);
        const first = await timed(() => store.setState({ events: fresh }));
        full.push(first.painted);
        fullLayout.push(first.layout);
        if (whole) {
          // A screen that draws in passes: on to the task in which it is all there.
          for (let i = 0; i < 1000 && !whole(); i++) await window.__benchTask();
          document.body.getBoundingClientRect();
          complete.push(performance.now() - first.at);
        }
        const changed = [{ ...fresh[index], title: `Moved ${r}` }, ...fresh.slice(0, index), ...fresh.slice(index + 1)];
        one.push((await timed(() => store.setState({ events: changed }))).painted);
      }
      return { full, fullLayout, complete, one };
    };
  });
}

// The main thread's work by kind, from the browser's trace events.
const STAGES = {
  FunctionCall: "script",
  RunMicrotasks: "script",
  FireAnimationFrame: "script",
  EventDispatch: "script",
  TimerFire: "script",
  UpdateLayoutTree: "style",
  Layout: "layout",
  PrePaint: "paint",
  Paint: "paint",
  Layerize: "paint",
};

/**
 * Runs `run()` (which times its changes with `__benchFrame`) under the
 * browser's tracing and gives the mean milliseconds per timed frame of each
 * kind of work: script, style, layout and paint (pre-paint, paint, layerize);
 * each event counts without the events inside it.
 */
export async function traceStages(page, run) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", (e) => events.push(...e.value));
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", {
    traceConfig: {
      includedCategories: ["devtools.timeline", "blink.user_timing"],
      recordMode: "recordAsMuchAsPossible",
    },
    transferMode: "ReportEvents",
  });
  await run();
  await cdp.send("Tracing.end");
  await complete;
  await cdp.detach();
  const main = new Set(
    events.filter((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain").map((e) => `${e.pid}:${e.tid}`),
  );
  const windows = [];
  for (const e of events
    .filter((x) => x.name === "bench-frame" && x.cat?.includes("blink.user_timing"))
    .sort((a, b) => a.ts - b.ts)) {
    if (e.ph === "b") windows.push([e.ts, Infinity]);
    else if (e.ph === "e" && windows.length > 0) windows[windows.length - 1][1] = e.ts;
  }
  const inside = (ts) => windows.some(([a, b]) => ts >= a && ts <= b);
  const work = events
    .filter((e) => e.ph === "X" && STAGES[e.name] && main.has(`${e.pid}:${e.tid}`) && inside(e.ts))
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const totals = { script: 0, style: 0, layout: 0, paint: 0 };
  const open = [];
  for (const e of work) {
    while (open.length > 0 && open[open.length - 1].ts + open[open.length - 1].dur <= e.ts) open.pop();
    const parent = open[open.length - 1];
    // Self time: what an event holds minus the counted events inside it.
    totals[STAGES[e.name]] += e.dur / 1000;
    if (parent) totals[STAGES[parent.name]] -= e.dur / 1000;
    open.push(e);
  }
  const n = Math.max(1, windows.length);
  const frame = windows.reduce((sum, [a, b]) => sum + (b - a) / 1000, 0);
  return { ...Object.fromEntries(Object.entries(totals).map(([k, v]) => [k, v / n])), frame: frame / n };
}

export const fmtStages = (s) =>
  `script ${s.script.toFixed(1)}, style ${s.style.toFixed(1)}, layout ${s.layout.toFixed(1)}, paint ${s.paint.toFixed(1)} ms of ${s.frame.toFixed(1)} ms traced`;
