// The fake tray host (fake_tray_host.py) from tests: a watcher the program's
// icon registers with, and the clicks a desktop panel would send.
import { spawn, execFile } from "node:child_process";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const SCRIPT = fileURLToPath(new URL("./fake_tray_host.py", import.meta.url));
const PYTHON = "/usr/bin/python3";

function run(args, env) {
  return new Promise((resolve, reject) => {
    execFile(PYTHON, [SCRIPT, ...args], { env, timeout: 15000 }, (error, stdout, stderr) => {
      if (error) return reject(new Error(`fake_tray_host ${args.join(" ")}: ${stderr || error.message}`));
      resolve(JSON.parse(stdout));
    });
  });
}

/** Starts the watcher; resolves once it holds the watcher name. */
export async function startTrayHost({ env = process.env } = {}) {
  const child = spawn(PYTHON, [SCRIPT, "watch"], { env, stdio: ["pipe", "pipe", "inherit"] });
  const events = [];
  const waiters = [];
  createInterface({ input: child.stdout }).on("line", (line) => {
    const e = JSON.parse(line);
    events.push(e);
    for (const w of [...waiters]) w();
  });
  const waitFor = (pred, what, timeout = 10000) =>
    new Promise((resolve, reject) => {
      const check = () => {
        const found = events.find(pred);
        if (!found) return false;
        waiters.splice(waiters.indexOf(check), 1);
        clearTimeout(timer);
        resolve(found);
        return true;
      };
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(check), 1);
        reject(new Error(`timed out waiting for ${what}; events ${JSON.stringify(events)}`));
      }, timeout);
      waiters.push(check);
      check();
    });
  await waitFor((e) => e.event === "ready" || e.event === "error", "the watcher to start");
  if (events.some((e) => e.event === "error")) throw new Error("another watcher holds the name");

  const host = {
    events,
    /** The service name of the next (or an already) registered icon. */
    waitForItem: async (timeout) => (await waitFor((e) => e.event === "registered", "an icon", timeout)).service,
    waitForGone: (service, timeout) =>
      waitFor((e) => e.event === "gone" && e.service === service, "the icon to go", timeout),
    props: () => run(["props"], env),
    menu: () => run(["menu"], env),
    /** item: "open" | "widget" | "quit" (by place), a label, or a dbusmenu id. */
    click: (item) => run(["click", String(item)], env),
    activate: () => run(["activate"], env),
    secondaryActivate: () => run(["secondary-activate"], env),
    contextMenu: () => run(["context-menu"], env),
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once("exit", resolve);
        child.kill("SIGTERM");
      }),
  };
  return host;
}

/**
 * What the program has said of its icon, in order: true where a tray host
 * took it, false where none shows it any more. A close hides the main window
 * only while the last of these is true.
 */
export function iconShownSays(session) {
  return [...session.log.matchAll(/tray: (the tray host shows the icon|the icon is not shown by any tray host)/g)].map(
    (m) => m[1].startsWith("the tray host"),
  );
}

/** Waits until the program has said `count` times that a tray host shows its icon, and that is its last word. */
export function waitUntilIconShown(session, { count = 1, timeout = 10000 } = {}) {
  return session.waitFor(
    () => {
      const says = iconShownSays(session);
      return says.at(-1) === true && says.filter(Boolean).length >= count;
    },
    { timeout },
  );
}
