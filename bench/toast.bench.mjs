// The real binary under Xvfb: from the page's show_toast to the toast window
// mapped on screen, when the window has to be created (the first toast of a
// process) and when it exists (hidden since the previous toast left).
//   xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/toast.bench.mjs
// The clock starts when the call is handed to the page and stops when the
// X server reports the window mapped (xev on the root window's children).
// Goals: under 1 s when created, under 300 ms when it exists.
import { execFileSync, spawn } from "node:child_process";
import { Program, appPids, freshEnv } from "../testkit/program.mjs";
import { waitUntil, windowsOf } from "../testkit/x11.mjs";

const STARTS = 3;
const ROUNDS = 10;
const SETTLE_MS = 5000;

// Map and unmap events of top-level windows, as they come.
const events = [];
// Line-buffered: piped output would otherwise come in blocks.
const xev = spawn("stdbuf", ["-oL", "xev", "-root", "-event", "substructure"], { stdio: ["ignore", "pipe", "ignore"] });
let pending = "";
let kind = null;
xev.stdout.on("data", (d) => {
  const at = Date.now();
  pending += d;
  const lines = pending.split("\n");
  pending = lines.pop();
  // "MapNotify event, ..." and on the next line "event 0x.., window 0x.., ...".
  for (const line of lines) {
    const head = line.match(/^(MapNotify|UnmapNotify) event/);
    if (head) kind = head[1];
    else if (kind) {
      const m = line.match(/window (0x[0-9a-f]+)/);
      if (m) events.push({ kind, id: parseInt(m[1], 16), at });
      kind = null;
    }
  }
});
await new Promise((r) => setTimeout(r, 300));

function role(id) {
  try {
    return (
      execFileSync("xprop", ["-id", String(id), "WM_WINDOW_ROLE"], { encoding: "utf8" }).match(/"(.*)"/)?.[1] ?? ""
    );
  } catch {
    return "";
  }
}

const toastIdOf = (home) => {
  const [pid] = appPids(home);
  const id = pid ? windowsOf(pid).find((w) => role(w) === "toast") : undefined;
  return id ? Number(id) : undefined;
};

let n = 0;
/**
 * Has the page call show_toast on its own a moment later (so no driver
 * command is in flight meanwhile) and answers the milliseconds from that
 * call, on the page's wall clock, to the window mapped, on ours.
 */
async function timedToast(s, home, knownId) {
  const since = Date.now();
  await s.execute(
    `setTimeout(() => {
       window.__toastAt = performance.timeOrigin + performance.now();
       window.__TRELVIK_IPC__.invoke("show_toast", { toast: arguments[0] }).then(() => (window.__toastOk = true), (e) => (window.__toastOk = String(e)));
     }, 50);`,
    [{ id: `bench-${++n}`, title: "Лекция", body: "Через 5 мин, в 10:00", theme: "dark", ttl: 400 }],
  );
  const mapped = await waitUntil(
    () => {
      const id = knownId ?? toastIdOf(home);
      return id !== undefined && events.find((e) => e.kind === "MapNotify" && e.id === id && e.at >= since);
    },
    30000,
    "the toast window mapped",
  );
  const sent = await s.waitFor(
    () => s.execute("return window.__toastOk !== undefined && { ok: window.__toastOk, at: window.__toastAt }"),
    { timeout: 30000 },
  );
  await s.execute("window.__toastOk = undefined");
  if (sent.ok !== true) throw new Error(`show_toast failed: ${sent.ok}`);
  return { ms: mapped.at - sent.at, id: mapped.id };
}

const created = [];
const existing = [];
for (let i = 0; i < STARTS; i++) {
  // Before the morning digest's hour: a digest shown at the start would
  // leave the window mapped before the first timed toast.
  const env = { ...freshEnv().env, TZ: "Europe/Moscow", TRELVIK_FIXED_CLOCK: "2026-12-16T06:00:00+03:00" };
  const s = await Program.start({ env, ready: "shown" });
  try {
    // A first reminder comes long after the start: let the page's start-up
    // work (module preloads, first scans) finish before timing.
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    const first = await timedToast(s, s.home);
    created.push(first.ms);
    for (let r = 0; r < (i === STARTS - 1 ? ROUNDS : 2); r++) {
      // The toast leaves after its life and the window hides itself.
      await waitUntil(
        async () => (await s.invoke("plugin:window|is_visible", { label: "toast" })).ok === false,
        10000,
        "the toast window hidden",
      );
      await s.execute("window.__toastOk = undefined");
      existing.push((await timedToast(s, s.home, first.id)).ms);
    }
  } finally {
    await s.stop();
  }
}
xev.kill();

const sorted = (l) => [...l].sort((a, b) => a - b);
const median = (l) => sorted(l)[Math.floor(l.length / 2)];
const p95 = (l) => sorted(l)[Math.min(l.length - 1, Math.floor(l.length * 0.95))];
console.log(
  `show_toast to the toast window on screen, created (${created.length} starts): median ${median(created).toFixed(0)} ms, worst ${Math.max(...created).toFixed(0)} ms (goal: under 1000 ms)`,
);
console.log(
  `show_toast to the toast window on screen, existing (${existing.length} rounds): median ${median(existing).toFixed(0)} ms, p95 ${p95(existing).toFixed(0)} ms (goal: under 300 ms)`,
);
