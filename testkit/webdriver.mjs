// A small WebDriver client for WebKitWebDriver: one driver process per
// session, the commands the tests use, and a wait. It knows nothing of the
// program it drives; program.mjs starts that.
import { spawn } from "node:child_process";
import net from "node:net";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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

export class Session {
  /** Starts a driver with `env` and a session running `binary` with `args`. */
  static async start({ binary, args = [], env = process.env }) {
    const port = await freePort();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
    const s = new this(port, driver);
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

  url() {
    return this.cmd("GET", "/url");
  }
  navigate(url) {
    return this.cmd("POST", "/url", { url });
  }
  execute(script, args = []) {
    return this.cmd("POST", "/execute/sync", { script, args });
  }
  executeAsync(script, args = []) {
    return this.cmd("POST", "/execute/async", { script, args });
  }
  handles() {
    return this.cmd("GET", "/window/handles");
  }
  switchTo(handle) {
    return this.cmd("POST", "/window", { handle });
  }
  title() {
    return this.cmd("GET", "/title");
  }
  screenshot() {
    return this.cmd("GET", "/screenshot");
  }

  /**
   * Waits for the window whose page has the address fragment `hash` ("#widget")
   * and answers its handle, leaving the session on it. Found by its page, not
   * as "the other window": a toast (the morning digest) may be open as well.
   */
  handleOfPage(hash, { timeout = 20000 } = {}) {
    return this.waitFor(
      async () => {
        for (const h of await this.handles()) {
          await this.switchTo(h);
          if ((await this.execute("return location.hash")) === hash) return h;
        }
        return null;
      },
      { timeout },
    );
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

  /** Ends the session and its driver. */
  async stop() {
    try {
      await this.raw("DELETE", `/session/${this.id}`);
    } catch {}
    this.driver.kill();
  }
}
