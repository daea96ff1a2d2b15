// The program under test as the end-to-end tests and the benches run it:
// the real binary started through WebDriver with fresh folders, the waits
// until its IPC and its data are ready, its processes, and a stop that ends
// all of them.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, readlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { Session } from "./webdriver.mjs";

export const BINARY = resolve(process.env.TRELVIK_BINARY ?? new URL("../build/trelvik", import.meta.url).pathname);

/** The program's version: the CMake project's, the one place it is written. */
export const VERSION = readFileSync(new URL("../host/CMakeLists.txt", import.meta.url), "utf8").match(
  /^project\(trelvik VERSION ([^ )]+)/m,
)[1];

/** Where the program under test looks for updates, unless a test serves its own. */
export const LOOPBACK_UPDATE_ENDPOINT = "https://127.0.0.1:9/latest.json";

/**
 * Fresh HOME and XDG folders for one run. `display` (what ownDisplay
 * answers) puts the program on that display instead of the test's own.
 */
export function freshEnv({ display } = {}) {
  const root = mkdtempSync(join(tmpdir(), "trelvik-e2e-"));
  const env = {
    ...process.env,
    HOME: root,
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "run"),
    TRELVIK_AUTOMATION: "1",
    NO_AT_BRIDGE: "1",
    // The program's debug log: the tray tests read what it says of its icon,
    // the memory release tests the line that says whether the release is on
    // (see memoryRelease).
    G_MESSAGES_DEBUG: "trelvik",
    // A run longer than the silent update check's delay must not ask the
    // configured update host: nothing listens on this port, so the check
    // fails at once, without a name lookup.
    TRELVIK_UPDATE_ENDPOINT: LOOPBACK_UPDATE_ENDPOINT,
    ...(display && { DISPLAY: display.env.DISPLAY, GDK_BACKEND: "x11" }),
  };
  for (const k of ["XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"])
    mkdirSync(env[k], { recursive: true, mode: 0o700 });
  return { root, env };
}

/** Process ids below `pid`, children first found by their parent id. */
export function descendants(pid) {
  const parent = new Map();
  for (const d of readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const out = [];
  const walk = (p) => {
    for (const [child, pp] of parent)
      if (pp === p) {
        out.push(child);
        walk(child);
      }
  };
  walk(pid);
  return out;
}

/** Pids of the program's processes started with this HOME (WebKit's helpers excluded). */
export function appPids(home, binaryName = "trelvik") {
  const out = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const exe = readlinkSync(`/proc/${entry}/exe`);
      if (!exe.endsWith(`/${binaryName}`)) continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      if (environ.includes(`HOME=${home}`)) out.push(Number(entry));
    } catch {}
  }
  return out;
}

export function cmdline(pid) {
  return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").slice(0, -1);
}

export function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "latin1");
    return !/^\d+ \(.*\) Z/.test(stat); // a zombie has ended
  } catch {
    return false;
  }
}

// A warning or critical error logged through GLib (GTK's, GDK's, GLib's own,
// WebKit's, the program's), as its default writer puts it on standard error:
// "(trelvik:123): Gtk-WARNING **: 10:00:00.000: ...".
const GLIB_WARNING = /\b[\w-]+-(?:WARNING|CRITICAL) \*\*/;

/**
 * The lines of `text` (a program's standard error) that are GLib warnings,
 * except those matching one of `allowed` (the few a test provokes on purpose).
 */
export function warningLines(text, allowed = []) {
  return text.split("\n").filter((line) => GLIB_WARNING.test(line) && !allowed.some((a) => a.test(line)));
}

// The standard error of every program started or launched here, and how far
// it has been checked for warnings.
const watched = new Set();

function watch(read, allowed) {
  const w = { read, allowed, checked: 0, ended: false };
  watched.add(w);
  return w;
}

/**
 * Fails on the GLib warnings the programs started here have put on their
 * standard error since the last check, with the lines. In a test file it runs
 * after every test (so a warning fails the test it came in, once every one of
 * its programs is stopped) and at the end of the file for what the file's
 * last hooks stopped.
 */
export function checkWarnings() {
  const found = [];
  for (const w of watched) {
    const text = w.read().slice(w.checked);
    // A line still being written is read whole at the next check.
    const upTo = w.ended ? text.length : text.lastIndexOf("\n") + 1;
    w.checked += upTo;
    found.push(...warningLines(text.slice(0, upTo), w.allowed));
    if (w.ended) watched.delete(w);
  }
  if (found.length)
    throw new Error(`the program logged ${found.length} warning(s) on its standard error:\n${found.join("\n")}`);
}

if (process.env.NODE_TEST_CONTEXT) {
  const { afterEach } = await import("node:test");
  afterEach(checkWarnings);
  // After the file's own last hooks: a failed exit fails the file, and the
  // runner shows what was written here.
  process.on("exit", () => {
    try {
      checkWarnings();
    } catch (e) {
      console.error(e.message);
      process.exitCode = 1;
    }
  });
}

const MEMORY_RELEASE_SAID = /WebKit (\d+\.\d+\.\d+): the memory release is (on|off)[^\n]*/;

const IPC_READY = "return document.readyState === 'complete' && !!window.__TRELVIK_IPC__";
const DATA_READY = "return window.__TRELVIK_DATA__?.getState().ready === true";

// What a start may wait for before it answers.
const READY = {
  ipc: (s, timeout) => s.ipcReady({ timeout }),
  data: (s, timeout) => s.dataReady({ timeout }),
  // The page shows the main window once its data is loaded.
  shown: async (s, timeout) => {
    await s.dataReady({ timeout });
    await s.waitUntilShown();
  },
};

/** A WebDriver session on the program, with what its tests ask of it beyond WebDriver. */
export class Program extends Session {
  /**
   * Starts the program. `env` defaults to fresh folders (freshEnv, also for
   * another display); `binary` is another build (A/B benches); `recordExit`
   * keeps its exit code for exitCode().
   * `ready` waits before answering: "ipc" for the page's IPC, "data" for its
   * data, "shown" for its data and the main window shown. `timeout` bounds
   * the IPC or data wait; a start whose wait fails ends what it started.
   * A GLib warning the program (or its web processes) puts on standard error
   * fails the test (see checkWarnings), except those matching one of
   * `allowWarnings`.
   */
  static async start({ args = [], env, binary = BINARY, recordExit = false, ready, timeout, allowWarnings = [] } = {}) {
    if (ready !== undefined && !READY[ready]) throw new Error(`no such wait: ${ready}`);
    env = { ...(env ?? freshEnv().env) };
    let launched = binary;
    let exitFile = null;
    if (recordExit) {
      exitFile = join(env.HOME, `exit-${Date.now()}-${Math.random().toString(36).slice(2)}`);
      env.TRELVIK_EXIT_FILE = exitFile;
      env.TRELVIK_BINARY_REAL = binary;
      launched = new URL("./record-exit.sh", import.meta.url).pathname;
    }
    const s = await super.start({ binary: launched, args, env });
    s.env = env;
    s.binary = binary;
    s.exitFile = exitFile;
    s.warnings = watch(() => s.log, allowWarnings);
    try {
      await READY[ready]?.(s, timeout);
    } catch (e) {
      await s.stop();
      throw e;
    }
    return s;
  }

  /** The HOME the program runs with: its fresh folders are below it. */
  get home() {
    return this.env.HOME;
  }

  /** Pids of the program itself (not WebKit's helpers) started with this session's HOME. */
  pids() {
    return appPids(this.home, basename(this.binary));
  }

  /** Waits until the current document has loaded and its IPC client is there. */
  ipcReady({ timeout = 20000 } = {}) {
    return this.waitFor(() => this.execute(IPC_READY), { timeout });
  }

  /** Waits until the current document's data store has loaded. */
  dataReady({ timeout = 30000 } = {}) {
    return this.waitFor(() => this.execute(DATA_READY), { timeout });
  }

  /** Calls a command through the page's IPC; answers {ok} or {err}. */
  invoke(cmd, args) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__TRELVIK_IPC__.invoke(arguments[0], arguments[1]).then((ok) => done({ ok }), (err) => done({ err }));`,
      [cmd, args ?? {}],
    );
  }

  /**
   * What the web process said at its start of WebKit's memory handler:
   * {line, webkit: "2.50.6", on}. Off, it says so without any debug switch.
   */
  async memoryRelease({ timeout = 10000 } = {}) {
    const [line, webkit, state] = await this.waitFor(() => this.log.match(MEMORY_RELEASE_SAID), { timeout });
    return { line, webkit, on: state === "on" };
  }

  /** Waits until the page has shown the main window (it does so once its data is loaded). */
  waitUntilShown() {
    return this.waitFor(async () => (await this.invoke("plugin:window|is_visible", { label: "main" })).ok === true, {
      timeout: 10000,
    });
  }

  /**
   * Opens a second window (the shell makes it the widget window), listens
   * there for `event`, and switches back to the window that was current.
   * `received()` waits until the second window has got something and
   * answers what it got, leaving the session on the window it was on.
   */
  async openListeningWindow(event) {
    const back = await this.cmd("GET", "/window");
    const created = await this.cmd("POST", "/window/new", { type: "window" });
    await this.switchTo(created.handle);
    await this.ipcReady();
    const label = await this.execute("return window.__TRELVIK_IPC__.label");
    await this.executeAsync(
      `const done = arguments[arguments.length - 1];
      const ipc = window.__TRELVIK_IPC__;
      window.__got = [];
      const id = ipc.register((m) => window.__got.push(m));
      ipc.invoke("plugin:event|listen", { event: arguments[0], handler: id }).then(done);`,
      [event],
    );
    await this.switchTo(back);
    return {
      label,
      received: async () => {
        await this.switchTo(created.handle);
        try {
          return await this.waitFor(() => this.execute("return window.__got.length ? window.__got : null"));
        } finally {
          await this.switchTo(back);
        }
      },
    };
  }

  /** The recorded exit code once the program has ended, else null. */
  exitCode() {
    try {
      return Number(readFileSync(this.exitFile, "utf8").trim());
    } catch {
      return null;
    }
  }

  /** Ends the session and every process it started (the program and its web processes). */
  async stop() {
    const started = descendants(this.driver.pid);
    await super.stop();
    for (const pid of started) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {}
    }
    if (this.warnings) this.warnings.ended = true;
  }
}

/**
 * A launch of the program outside WebDriver, as a desktop launches it. The
 * child's `ended` settles with its exit status and what it printed; after
 * `timeout` ms it is killed. Its warnings count as in Program.start.
 */
export function launch({ env, args = [], binary = BINARY, timeout, allowWarnings = [] } = {}) {
  const p = spawn(binary, args, { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  p.stderr.on("data", (d) => (stderr += d));
  const warnings = watch(() => stderr, allowWarnings);
  const timer = timeout && setTimeout(() => p.kill("SIGKILL"), timeout);
  p.ended = new Promise((resolve) =>
    p.on("exit", (status) => {
      clearTimeout(timer);
      warnings.ended = true;
      resolve({ status, stderr });
    }),
  );
  return p;
}

/**
 * For a test file that runs several programs: `start` is Program.start and
 * `launch` is launch; `stopAll` (for node:test's after) ends every one of them.
 */
export function programs() {
  const started = [];
  const launched = [];
  return {
    async start(options) {
      const s = await Program.start(options);
      started.push(s);
      return s;
    },
    launch(options) {
      const p = launch(options);
      launched.push(p);
      return p;
    },
    async stopAll() {
      for (const s of started.splice(0)) await s.stop();
      for (const p of launched.splice(0)) if (alive(p.pid)) p.kill("SIGKILL");
    },
  };
}
