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
 * React's commit) and `__benchTimed(change)` (milliseconds from a change to
 * the DOM updated and laid out), and `__benchStoreRounds(events, rounds,
 * index, whole?)`: rounds of no events → fresh copies of all of them (`full`)
 * → the one at the index changed (`one`), through the data store's handle;
 * with `whole()`, also the time until it is true (`complete`).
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
    window.__benchStoreRounds = async (events, rounds, index, whole) => {
      const store = window.__TRELVIK_DATA__;
      if (!store) throw new Error("the data store handle is missing (the page is not under automation)");
      const full = [];
      const complete = [];
      const one = [];
      for (let r = 0; r < rounds; r++) {
        store.setState({ events: [] });
        await window.__benchTask();
        // Fresh records, as a load or an import gives: nothing remembered of the last round applies.
        const fresh = structuredClone(events);
        const t0 = performance.now();
        full.push(await window.__benchTimed(() => store.setState({ events: fresh })));
        if (whole) {
          // A screen that draws in passes: on to the task in which it is all there.
          for (let i = 0; i < 1000 && !whole(); i++) await window.__benchTask();
          document.body.getBoundingClientRect();
          complete.push(performance.now() - t0);
        }
        const changed = [{ ...fresh[index], title: `Moved ${r}` }, ...fresh.slice(0, index), ...fresh.slice(index + 1)];
        one.push(await window.__benchTimed(() => store.setState({ events: changed })));
      }
      return { full, complete, one };
    };
  });
}
