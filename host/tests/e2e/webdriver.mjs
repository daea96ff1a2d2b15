// A small WebDriver client for WebKitWebDriver driving the real binary.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import net from "node:net";

export const BINARY = resolve(process.env.TRELVIK_BINARY ?? new URL("../../../build/trelvik", import.meta.url).pathname);

function freePort() {
  return new Promise((res, rej) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => res(port));
    });
    s.on("error", rej);
  });
}

/** Where the program under test looks for updates, unless a test serves its own. */
export const LOOPBACK_UPDATE_ENDPOINT = "https://127.0.0.1:9/latest.json";

/** Fresh HOME and XDG folders for one test. */
export function freshEnv(base) {
  const root = base ?? mkdtempSync(join(tmpdir(), "trelvik-e2e-"));
  const env = {
    ...process.env,
    HOME: root,
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "run"),
    TRELVIK_AUTOMATION: "1",
    NO_AT_BRIDGE: "1",
    // A run longer than the silent update check's delay must not ask the
    // configured update host: nothing listens on this port, so the check
    // fails at once, without a name lookup.
    TRELVIK_UPDATE_ENDPOINT: LOOPBACK_UPDATE_ENDPOINT,
  };
  for (const k of ["XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"]) mkdirSync(env[k], { recursive: true, mode: 0o700 });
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
    for (const [child, pp] of parent) if (pp === p) { out.push(child); walk(child); }
  };
  walk(pid);
  return out;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Session {
  /** `recordExit`: the program's exit code is kept in s.exitFile; `binary`: another build (A/B benches). */
  static async start({ args = [], env, recordExit = false, binary: chosen = BINARY } = {}) {
    const port = await freePort();
    env = { ...(env ?? freshEnv().env) };
    let binary = chosen;
    let exitFile = null;
    if (recordExit) {
      exitFile = join(env.HOME, `exit-${port}`);
      env.TRELVIK_EXIT_FILE = exitFile;
      env.TRELVIK_BINARY_REAL = chosen;
      binary = new URL("./record-exit.sh", import.meta.url).pathname;
    }
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
    const s = new Session(port, driver);
    s.exitFile = exitFile;
    driver.stdout.on("data", (d) => (s.log += d));
    driver.stderr.on("data", (d) => (s.log += d));
    for (let i = 0; i < 100; i++) {
      try {
        await fetch(`http://127.0.0.1:${port}/status`);
        break;
      } catch {
        await sleep(50);
      }
    }
    try {
      const res = await s.raw("POST", "/session", {
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
      });
      s.id = res.sessionId;
    } catch (e) {
      // Nobody gets this session to end: a driver left running keeps the test file from ending.
      await s.stop();
      throw e;
    }
    return s;
  }

  /**
   * Starts a session and waits in `ready` for what the test needs first; when
   * that fails the session is ended here, as the caller never got it to end.
   */
  static async startReady(options, ready) {
    const s = await Session.start(options);
    try {
      await ready(s);
    } catch (e) {
      await s.stop();
      throw e;
    }
    return s;
  }

  constructor(port, driver) {
    this.port = port;
    this.driver = driver;
    this.log = "";
  }

  async raw(method, path, body) {
    const r = await fetch(`http://127.0.0.1:${this.port}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (json.value && json.value.error) throw new Error(`${json.value.error}: ${json.value.message}`);
    return json.value;
  }

  cmd(method, path, body) {
    return this.raw(method, `/session/${this.id}${path}`, body);
  }

  url() { return this.cmd("GET", "/url"); }
  navigate(url) { return this.cmd("POST", "/url", { url }); }
  execute(script, args = []) { return this.cmd("POST", "/execute/sync", { script, args }); }
  executeAsync(script, args = []) { return this.cmd("POST", "/execute/async", { script, args }); }
  handles() { return this.cmd("GET", "/window/handles"); }
  switchTo(handle) { return this.cmd("POST", "/window", { handle }); }
  title() { return this.cmd("GET", "/title"); }
  screenshot() { return this.cmd("GET", "/screenshot"); }

  /** Calls a command through the page's IPC; answers {ok} or {err}. */
  invoke(cmd, args) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__TRELVIK_IPC__.invoke(arguments[0], arguments[1]).then((ok) => done({ ok }), (err) => done({ err }));`,
      [cmd, args ?? {}],
    );
  }

  /**
   * Waits for the window whose page has the address fragment `hash` ("#widget")
   * and answers its handle, leaving the session on it. Found by its page, not
   * as "the other window": a toast (the morning digest) may be open as well.
   */
  handleOfPage(hash, { timeout = 20000 } = {}) {
    return this.waitFor(async () => {
      for (const h of await this.handles()) {
        await this.switchTo(h);
        if ((await this.execute("return location.hash")) === hash) return h;
      }
      return null;
    }, { timeout });
  }

  /** Waits until the page has shown the main window (it does so once its data is loaded). */
  waitUntilShown() {
    return this.waitFor(async () => (await this.invoke("plugin:window|is_visible", { label: "main" })).ok === true, { timeout: 10000 });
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
    await this.waitFor(() => this.execute("return document.readyState === 'complete' && !!window.__TRELVIK_IPC__"));
    const label = await this.execute("return window.__TRELVIK_IPC__.label");
    await this.executeAsync(`const done = arguments[arguments.length - 1];
      const ipc = window.__TRELVIK_IPC__;
      window.__got = [];
      const id = ipc.register((m) => window.__got.push(m));
      ipc.invoke("plugin:event|listen", { event: arguments[0], handler: id }).then(done);`, [event]);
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

  async waitFor(fn, { timeout = 10000, interval = 100 } = {}) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      try {
        last = await fn();
        if (last) return last;
      } catch (e) {
        last = String(e); // a page between two documents answers nothing yet
      }
      await sleep(interval);
    }
    throw new Error(`timed out waiting; last value ${JSON.stringify(last)}`);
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
    try {
      await this.raw("DELETE", `/session/${this.id}`);
    } catch {}
    this.driver.kill();
    for (const pid of started) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {}
    }
  }
}
