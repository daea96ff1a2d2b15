// Memory of the whole program (host and every WebKit process, PSS) with
// 10,000 events loaded: after start, after visiting every screen of the
// main window, with the widget and a toast open too, and after a long idle.
//   xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/memory.bench.mjs
// BENCH_IDLE_MS shortens the idle wait (default ten minutes); BENCH_SAMPLE_MS
// sets how often the idle's course is read (default every memory check);
// BENCH_EVENTS changes the number of events; TRELVIK_PEER_BINARY names another build,
// whose whole run goes first, in a process of its own, printed beside.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { Program } from "../testkit/program.mjs";
import { addBenchEvents } from "./benchEvents.mjs";
import { privateKiB, pssKiB, treePss } from "./processTree.mjs";
import { showWidget } from "./widgetShown.mjs";

const EVENTS = Number(process.env.BENCH_EVENTS ?? 10000);
const IDLE_MS = Number(process.env.BENCH_IDLE_MS ?? 600000);
// WebKit frees caches and collects garbage on timers of its own: each figure
// is read once the tree's PSS has moved by less than STILL_KIB between two
// reads SETTLE_MS apart (or after SETTLE_MAX_MS). The web process gives
// memory back only at its memory check (every CHECK_MS, set by the host), so
// a figure read at once swings by hundreds of MiB with where that check
// fell; the main figures are read once a whole check interval has passed
// since the last action, which is what the machine holds a minute later, and
// the figure at once is printed beside them.
const SETTLE_MS = 3000;
const STILL_KIB = 2048;
const SETTLE_MAX_MS = 60000;
const CHECK_MS = 60000;
const SAMPLE_MS = Number(process.env.BENCH_SAMPLE_MS ?? CHECK_MS);
const PEER = process.env.TRELVIK_PEER_BINARY;
const label = PEER ? "this build: " : "";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const name = (p) => {
  try {
    return readFileSync(`/proc/${p}/comm`, "utf8").trim();
  } catch {
    return "?";
  }
};

/**
 * The tree's PSS once it has settled, with each process's share, largest
 * first; with `since` (the last action's time) not before a memory check
 * interval has passed since then.
 */
async function measure(s, since) {
  if (since !== undefined) await sleep(Math.max(0, since + CHECK_MS + SETTLE_MS - Date.now()));
  const end = Date.now() + SETTLE_MAX_MS;
  let t = treePss(s.driver.pid);
  for (;;) {
    await sleep(SETTLE_MS);
    const next = treePss(s.driver.pid);
    const still = Math.abs(next.kib - t.kib) < STILL_KIB;
    t = next;
    if (still || Date.now() > end) break;
  }
  const each = t.pids
    .map((p) => ({ p, kib: pssKiB(p) }))
    .filter((x) => x.kib > 0 && name(x.p) !== "WebKitWebDriver")
    .sort((a, b) => b.kib - a.kib);
  const kib = each.reduce((sum, x) => sum + x.kib, 0);
  const own = each.reduce((sum, x) => sum + privateKiB(x.p), 0);
  const largest = each
    .slice(0, 2)
    .map((x) => `${name(x.p)}: ${largestMappings(x.p)}, ${mappingCount(x.p)} mappings`)
    .join("; ");
  return {
    kib,
    own,
    text: `${mib(kib)} (${each.map((x) => `${name(x.p)} ${mib(x.kib)}`).join(", ")}; private ${mib(own)})`,
    largest,
  };
}

/** How many mappings a process has: WebKit's memory check reads each of them, every check. */
function mappingCount(pid) {
  try {
    return readFileSync(`/proc/${pid}/maps`, "utf8").split("\n").length - 1;
  } catch {
    return 0;
  }
}

/**
 * A process's private memory by kind of mapping: the C heap, executable
 * anonymous memory (the script engine's compiled code), other anonymous
 * memory (the engine's own allocators and heaps, threads' malloc arenas),
 * files; what grows over the idle tells whose memory it is.
 */
function privateByKind(pid) {
  const by = { heap: 0, code: 0, anonymous: 0, files: 0 };
  let kind = "anonymous";
  try {
    for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
      const head = line.match(/^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ (\d+)\s*(.*)$/);
      if (head) {
        const [, perms, inode, path] = head;
        kind = path === "[heap]" ? "heap" : inode !== "0" ? "files" : perms.includes("x") ? "code" : "anonymous";
      }
      const dirty = line.match(/^Private_Dirty:\s+(\d+) kB/);
      if (dirty) by[kind] += Number(dirty[1]);
    }
  } catch {
    // gone meanwhile
  }
  return by;
}

/** The largest shares of one process's PSS, by what is mapped (a file, the heap, anonymous memory). */
function largestMappings(pid, count = 4) {
  const by = new Map();
  let what = "";
  try {
    for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
      const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/);
      if (head) what = head[1].replace(/^.*\//, "") || "anonymous";
      const pss = line.match(/^Pss:\s+(\d+) kB/);
      if (pss) by.set(what, (by.get(what) ?? 0) + Number(pss[1]));
    }
  } catch {
    return "";
  }
  return [...by]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([w, kib]) => `${w} ${mib(kib)}`)
    .join(", ");
}

/** CPU seconds each of the tree's processes has used so far, by "name pid". */
function treeCpuSeconds(parent) {
  const tick = 100; // USER_HZ on Linux
  const each = new Map();
  for (const p of treePss(parent).pids) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      each.set(`${name(p)} ${p}`, (Number(f[11]) + Number(f[12])) / tick);
    } catch {
      // gone meanwhile
    }
  }
  return each;
}

if (PEER) {
  const peer = execFileSync(process.execPath, [fileURLToPath(import.meta.url)], {
    env: { ...process.env, TRELVIK_BINARY: PEER, TRELVIK_PEER_BINARY: "" },
    encoding: "utf8",
    stdio: ["ignore", "pipe", "inherit"],
    maxBuffer: 1 << 24,
  });
  for (const line of peer.trimEnd().split("\n")) console.log(`peer: ${line}`);
}

const s = await Program.start({ ready: "shown", timeout: 60000 });
try {
  // Off, the page's memory release leaves some 100 MiB more until WebKit's own check.
  console.log(`${label}${(await s.memoryRelease()).line}`);
  // The import below takes long on a busy machine.
  await s.cmd("POST", "/timeouts", { script: 300000 });
  const added = await s.executeAsync(
    `const [count, done] = arguments;
     (${addBenchEvents})(count).then(done, (e) => done(String(e)));`,
    [EVENTS],
  );
  if (added !== EVENTS) throw new Error(`import answered ${added}`);

  // A fresh start of the page on the filled database: what a person sees after launch.
  await s.navigate("trelvik://localhost/index.html");
  await s.dataReady({ timeout: 60000 });
  const loaded = await s.execute("return window.__TRELVIK_DATA__.getState().events.length");
  const started = await measure(s);

  // Every screen of the main window, from its side bar, as a person would.
  const screens = await s.execute("return document.querySelectorAll('nav button').length");
  for (let i = 0; i < screens; i++) {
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
  const visited = Date.now();
  const usedAtOnce = await measure(s);
  const used = await measure(s, visited);

  await showWidget(s);
  const toast = { id: "bench-1", title: "Лекция", body: "Через 5 мин", icon: "🎓", theme: "dark", ttl: 0 };
  const queued = await s.invoke("show_toast", { toast });
  if (queued.err) throw new Error(queued.err);
  await s.waitFor(async () => (await s.invoke("plugin:window|is_visible", { label: "toast" })).ok === true, {
    timeout: 30000,
  });
  const opened = Date.now();
  const allAtOnce = await measure(s);
  const all = await measure(s, opened);

  // The idle's course, one reading per memory check: a steady climb is a
  // leak, a saw is WebKit's checks giving back what was collected.
  const nodes = () => s.execute("return document.getElementsByTagName('*').length");
  const nodesBefore = await nodes();
  const kindsBefore = new Map(treePss(s.driver.pid).pids.map((p) => [p, privateByKind(p)]));
  const cpuBefore = treeCpuSeconds(s.driver.pid);
  const course = [];
  // Each process's private memory on its own: which one grows, and whether it stops.
  const each = new Map();
  const idleEnd = Date.now() + IDLE_MS;
  while (Date.now() < idleEnd) {
    await sleep(Math.min(SAMPLE_MS, idleEnd - Date.now()));
    const pids = treePss(s.driver.pid).pids.filter((p) => name(p) !== "WebKitWebDriver");
    const pss = pids.reduce((sum, p) => sum + pssKiB(p), 0);
    const own = pids.reduce((sum, p) => sum + privateKiB(p), 0);
    const web = pids.reduce((a, p) => (pssKiB(p) > pssKiB(a) ? p : a), pids[0]);
    course.push(`${(pss / 1024).toFixed(0)}/${(own / 1024).toFixed(0)}/${mappingCount(web)}`);
    for (const p of pids) {
      const key = `${name(p)} ${p}`;
      each.set(key, [...(each.get(key) ?? []), privateKiB(p)]);
    }
  }
  const cpuAfter = treeCpuSeconds(s.driver.pid);
  const nodesAfter = await nodes();
  const kindsAfter = new Map([...kindsBefore.keys()].map((p) => [p, privateByKind(p)]));
  const share = (seconds) => `${(((seconds * 1000) / IDLE_MS) * 100).toFixed(2)}%`;
  const cpuEach = [...cpuAfter]
    .filter(([p]) => !p.startsWith("WebKitWebDriver"))
    .map(([p, t]) => [p.replace(/ \d+$/, ""), t - (cpuBefore.get(p) ?? 0)]);
  const cpu = cpuEach.reduce((sum, [, t]) => sum + t, 0);
  // Read as the figures before it, a whole check interval on: at once it can land on a spike between two checks.
  const idle = await measure(s, Date.now());
  const growth = idle.kib - all.kib;
  const ownGrowth = idle.own - all.own;

  console.log(`${label}memory with ${loaded} events, after start: ${started.text}`);
  const late = `${(CHECK_MS + SETTLE_MS) / 1000} s after the last screen or window, then settled`;
  console.log(
    `${label}memory, main window used (${screens} screens visited), ${late}: ${used.text} (goal: at most 250 MiB)`,
  );
  console.log(`${label}  the same at once: ${usedAtOnce.text}`);
  console.log(`${label}  largest there: ${used.largest}`);
  console.log(`${label}memory, with the widget and a toast open too, ${late}: ${all.text} (goal: at most 300 MiB)`);
  console.log(`${label}  the same at once: ${allAtOnce.text}`);
  console.log(
    `${label}memory after ${(IDLE_MS / 60000).toFixed(1)} min idle, read as the figures above: ${idle.text}; ${growth >= 0 ? "+" : ""}${mib(growth)} against before the idle, private ${ownGrowth >= 0 ? "+" : ""}${mib(ownGrowth)} (goal: no growth); CPU meanwhile ${share(cpu)} of one core (${cpuEach.map(([p, t]) => `${p} ${share(t)}`).join(", ")}; goal: next to none)`,
  );
  console.log(
    `${label}  the idle's course, tree MiB PSS / private / the largest process's mappings, every ${SAMPLE_MS / 1000} s: ${course.join(" ")}`,
  );
  console.log(`${label}  the main window's elements before and after the idle: ${nodesBefore}, ${nodesAfter}`);
  for (const [key, kib] of each) {
    const change = kib[kib.length - 1] - kib[0];
    console.log(
      `${label}  ${key} private MiB, every ${SAMPLE_MS / 1000} s (${change >= 0 ? "+" : ""}${mib(change)}): ${kib.map((k) => (k / 1024).toFixed(1)).join(" ")}`,
    );
    const pid = Number(key.split(" ").pop());
    const before = kindsBefore.get(pid);
    const after = kindsAfter.get(pid);
    if (before && after) {
      const text = Object.keys(before)
        .map((k) => `${k} ${mib(before[k])} → ${mib(after[k])}`)
        .join(", ");
      console.log(`${label}    by kind, at the idle's start and end: ${text}`);
    }
  }
} finally {
  await s.stop();
}
