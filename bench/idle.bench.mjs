// CPU of the whole program left alone (host and every WebKit process, from
// /proc/<pid>/stat), beside a bare WebKitGTK window of the same engine and
// settings measured in the same run: each screen of the main window with an
// event in progress, the focus timer idle, running and paused, the widget shown
// beside it, and the program started hidden in the tray. The bare window is
// also read rolling one digit a second, the running timer's motion alone.
//   xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/idle.bench.mjs
// BENCH_WINDOW_MS sets each reading's window (default 20 s); BENCH_SCREENS
// names the screens to read (comma-separated view ids, default all);
// BENCH_PARTS the parts of the run (screens, focus, widget, hidden; default all).
import { readFileSync } from "node:fs";
import { Program, descendants, freshEnv } from "../testkit/program.mjs";
import { eventDraft } from "../testkit/records.mjs";
import { viewOrder } from "../web/src/ui/views.js";
import { showWidget } from "./widgetShown.mjs";

const WINDOW_MS = Number(process.env.BENCH_WINDOW_MS ?? 20000);
// After an action: the screen's entrance, its loads and the release of the
// last screen's memory are over before a reading starts. The page asks for
// that release 5 s after the screen changed, and it costs the web process
// about a second of CPU (the whole JS heap collected, its compiled code and
// caches dropped): a shorter wait read it as the screen's idle cost.
const SETTLE_MS = 10000;
// After a start: the page's loading, its first collections and the memory
// given back as it is hidden are over.
const START_SETTLE_MS = 30000;
const PEER = new URL("../build/bare_webkit_window", import.meta.url).pathname;
const SCREENS = process.env.BENCH_SCREENS?.split(",") ?? viewOrder;
const PARTS = (process.env.BENCH_PARTS ?? "screens,focus,widget,hidden").split(",");
const TICK = 100; // USER_HZ on Linux

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function comm(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "?";
  }
}

/** CPU ticks used so far by each process of the tree below the driver, the driver itself left out. */
function ticks(parent) {
  const each = new Map();
  for (const p of descendants(parent)) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const name = comm(p);
      if (name !== "WebKitWebDriver") each.set(p, { name, ticks: Number(f[11]) + Number(f[12]) });
    } catch {
      // gone meanwhile
    }
  }
  return each;
}

/** Share of one core the tree used over a window, nothing touched, with each process's share. */
async function reading(s, settle = SETTLE_MS) {
  await sleep(settle);
  const before = ticks(s.driver.pid);
  const t0 = performance.now();
  await sleep(WINDOW_MS);
  const after = ticks(s.driver.pid);
  const seconds = (performance.now() - t0) / 1000;
  const by = new Map();
  for (const [pid, { name, ticks: t }] of after) {
    const used = (t - (before.get(pid)?.ticks ?? 0)) / TICK;
    by.set(name, (by.get(name) ?? 0) + used);
  }
  const share = (x) => (x / seconds) * 100;
  const total = share([...by.values()].reduce((a, b) => a + b, 0));
  const parts = [...by].sort((a, b) => b[1] - a[1]).map(([n, x]) => `${n} ${share(x).toFixed(2)}%`);
  return { total, parts: parts.join(", ") };
}

const pct = (x) => `${x.toFixed(2)}%`;
let peerFigures = [];
const beside = () =>
  `bare window: ${peerFigures.map((f) => pct(f.still)).join(", ")}; rolling one digit: ${peerFigures.map((f) => pct(f.rolling)).join(", ")}`;
const lines = [];
function report(what, r, goal) {
  const line = `${what}: ${pct(r.total)} of one core (${r.parts})  goal: at most ${goal}`;
  lines.push(line);
  console.log(`${line}  ${beside()}`);
}

// The running focus timer's motion as the engine draws it with nothing else
// on the page: one digit of the Home dial's size rolled once a second by the
// half-second transition the timer's digits follow.
const ROLL = `
  const style = document.createElement("style");
  style.textContent = ".digit{display:inline-block;height:1em;width:.62em;overflow:hidden;font:35px monospace;line-height:1}" +
    ".digit>span{display:flex;flex-direction:column;transition:transform 500ms cubic-bezier(0.22,1,0.36,1)}";
  document.head.append(style);
  const digit = document.createElement("span");
  digit.className = "digit";
  const strip = document.createElement("span");
  strip.innerHTML = [..."0123456789"].map((d) => "<span style='height:1em'>" + d + "</span>").join("");
  digit.append(strip);
  document.querySelector("section").append(digit);
  let value = 0;
  setInterval(() => { value = (value + 1) % 10; strip.style.transform = "translateY(-" + value + "em)"; }, 1000);
  return null;`;

/** The bare window's share, static and with the rolling digit. */
async function peer() {
  const s = await Program.start({ binary: PEER });
  try {
    await s.waitFor(() => s.execute("return document.readyState === 'complete'"), { timeout: 30000 });
    const still = (await reading(s)).total;
    await s.execute(ROLL);
    return { still, rolling: (await reading(s)).total };
  } finally {
    await s.stop();
  }
}

function env() {
  // The updater asks a port of this machine that nobody serves, never the configured host.
  return { ...freshEnv().env, TRELVIK_UPDATE_ENDPOINT: "https://127.0.0.1:9/latest.json" };
}

/** An event from half an hour ago to three hours on: the screens show it in progress for the whole run. */
function addCurrentEvent(s) {
  return s.executeAsync(
    `const done = arguments[arguments.length - 1];
     (async () => {
       const d = window.__TRELVIK_DATA__.getState();
       const schedule = await d.addSchedule({ name: "Bench", icon: "⏱" });
       const pad = (n) => String(n).padStart(2, "0");
       const text = (t) => t.getFullYear() + "-" + pad(t.getMonth() + 1) + "-" + pad(t.getDate()) + "T" + pad(t.getHours()) + ":" + pad(t.getMinutes());
       const start = new Date(Date.now() - 30 * 60000);
       const end = new Date(Date.now() + 3 * 3600000);
       await d.saveEvent((${eventDraft})({ scheduleId: schedule.id, title: "Лекция в разгаре", start: text(start), end: text(end), location: "Ауд. 5" }));
       return true;
     })().then(done, (e) => done(String(e)));`,
  );
}

async function go(s, view) {
  const i = viewOrder.indexOf(view);
  await s.execute("document.querySelectorAll('nav button')[arguments[0]].click(); return null", [i]);
  await s.waitFor(
    () =>
      s.execute(
        "const b = document.querySelectorAll('nav button')[arguments[0]]; return b.getAttribute('aria-current') === 'page' && document.querySelector('main').textContent.length > 0",
        [i],
      ),
    { timeout: 30000 },
  );
}

peerFigures.push(await peer());
console.log(
  `bare WebKitGTK window (static page, compositing off), ${WINDOW_MS / 1000} s: ${pct(peerFigures[0].still)} of one core; ` +
    `rolling one digit a second as the focus timer does: ${pct(peerFigures[0].rolling)}`,
);

const alone = new Map();
if (PARTS.some((p) => p !== "hidden")) {
  const s = await Program.start({ env: env(), ready: "shown", timeout: 60000 });
  try {
    const added = await addCurrentEvent(s);
    if (added !== true) throw new Error(`the event was not added: ${added}`);
    await sleep(START_SETTLE_MS - SETTLE_MS);
    if (PARTS.includes("screens")) {
      for (const view of SCREENS) {
        await go(s, view);
        const r = await reading(s);
        alone.set(view, r.total);
        report(`${view}, shown and untouched, focus idle`, r, "1%");
      }
    }
    if (PARTS.includes("focus")) {
      // The focus timer on the event in progress, from the Today card's button.
      await go(s, "today");
      const started =
        await s.execute(`const b = [...document.querySelectorAll('main section button')].find((x) => x.textContent.trim() === 'Фокус' || x.textContent.trim() === 'Focus');
        if (!b) return false; b.click(); return true;`);
      if (!started) throw new Error("no focus button on the Today card");
      await s.waitFor(() => s.execute("return window.__TRELVIK_FOCUS__?.getState().focus !== null"), {
        timeout: 10000,
      });
      for (const view of SCREENS) {
        await go(s, view);
        report(`${view}, shown and untouched, focus running`, await reading(s), "1%");
      }
      // Paused, the screens that show the session: its label pulses while the digits rest.
      await s.execute("window.__TRELVIK_FOCUS__.getState().pause(); return null");
      for (const view of ["home", "today"].filter((v) => SCREENS.includes(v))) {
        await go(s, view);
        report(`${view}, shown and untouched, focus paused`, await reading(s), "1%");
      }
      await s.execute("window.__TRELVIK_FOCUS__.getState().stop(); return null");
    }
    if (PARTS.includes("widget")) {
      await showWidget(s);
      // The widget's page has just loaded: its first collections and compiled
      // code cost some 3 % of a core for 20 s, which is not what it costs shown.
      await sleep(START_SETTLE_MS - SETTLE_MS);
      for (const view of ["today", "home", "week"].filter((v) => SCREENS.includes(v))) {
        await go(s, view);
        const r = await reading(s);
        const added = alone.has(view) ? `; the widget adds ${pct(r.total - alone.get(view))} (goal: at most 0.5%)` : "";
        report(`${view} with the widget shown beside it${added}`, r, "1.5%");
      }
    }
  } finally {
    await s.stop();
  }
}

if (PARTS.includes("hidden")) {
  const hidden = await Program.start({ env: env(), args: ["--hidden"], ready: "data", timeout: 60000 });
  try {
    const visible = await hidden.invoke("plugin:window|is_visible", { label: "main" });
    if (visible.ok !== false) throw new Error(`the main window is not hidden: ${JSON.stringify(visible)}`);
    await addCurrentEvent(hidden);
    report("hidden in the tray, widget closed", await reading(hidden, START_SETTLE_MS), "0.3%");
  } finally {
    await hidden.stop();
  }
}

peerFigures.push(await peer());
console.log(
  `bare WebKitGTK window again at the end: ${pct(peerFigures[1].still)} of one core; rolling one digit: ${pct(peerFigures[1].rolling)}`,
);
