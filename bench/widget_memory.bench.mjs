// What the mini widget's window adds to the running program: PSS of the whole
// process tree (host and WebKit processes) with the main window open, then
// with the widget shown as well. Goal: at most 60 MB more.
//   xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/widget_memory.bench.mjs
import { Session, freshEnv } from "../host/tests/e2e/webdriver.mjs";
import { readFileSync } from "node:fs";
import { pssKiB, treePss } from "./processTree.mjs";

const settle = () => new Promise((r) => setTimeout(r, 3000));
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

const s = await Session.start({ env: freshEnv().env });
try {
  await s.waitFor(() => s.execute("return window.__TRELVIK_DATA__?.getState().ready === true"), { timeout: 30000 });
  await s.waitUntilShown();
  await settle();
  const before = treePss(s.driver.pid);

  const main = await s.cmd("GET", "/window");
  const shown = await s.invoke("toggle_widget");
  if (shown.err) throw new Error(shown.err);
  await s.waitFor(async () => (await s.invoke("plugin:window|is_visible", { label: "widget" })).ok === true, { timeout: 30000 });
  const widget = await s.waitFor(async () => (await s.handles()).find((h) => h !== main));
  await s.switchTo(widget);
  await s.waitFor(() => s.execute("return document.querySelector('[data-widget-card]') !== null"), { timeout: 30000 });
  await s.switchTo(main);
  await settle();
  const after = treePss(s.driver.pid);
  const added = after.kib - before.kib;
  const name = (p) => readFileSync(`/proc/${p}/comm`, "utf8").trim();
  const each = after.pids.map((p) => `${name(p)} ${mib(pssKiB(p))}`).join(", ");
  console.log(
    `widget window: main window alone ${mib(before.kib)} PSS (${before.pids.length} processes), with the widget ${mib(after.kib)} ` +
      `(${after.pids.length} processes: ${each}); the widget adds ${(added / 1024).toFixed(1)} MiB (${((added * 1024) / 1e6).toFixed(1)} MB); goal at most 60 MB`,
  );
} finally {
  await s.stop();
}
