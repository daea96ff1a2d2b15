// The main window hands its web process's garbage back when it is hidden:
// through the web extension, WebKit collects the whole JS heap then, rather
// than at a memory check of its own.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { descendants, programs } from "../../../testkit/program.mjs";

const apps = programs();
after(apps.stopAll);

test("hiding the main window collects what the page has let go of, and the page lives on", async () => {
  const s = await apps.start({ ready: "data" });
  await s.waitUntilShown();
  assert.equal(await s.execute("return window.__TRELVIK_IPC__.longTexts"), "extension");
  const origin = await s.execute("return performance.timeOrigin");
  // A graph held until just before the hiding, then reached only by the weak
  // reference: any collection of the page (its release after the start
  // among them) may come between two scripts.
  await s.execute(
    "window.__held = Array.from({ length: 100000 }, (_, i) => ({ i })); window.__probe = new WeakRef(window.__held); return null",
  );
  assert.equal(await s.execute("return window.__probe.deref()?.length"), 100000);
  await s.execute("window.__held = null; return null");
  assert.deepEqual(await s.invoke("toggle_main"), { ok: null });
  await s.waitFor(() => s.execute("return document.visibilityState === 'hidden'"), { timeout: 10000 });
  // WebKit's own collection for a hidden page comes some three seconds later.
  await s.waitFor(() => s.execute("return window.__probe.deref() === undefined"), { timeout: 2000, interval: 50 });
  assert.equal(await s.execute("return performance.timeOrigin"), origin);
  assert.equal(await s.execute("return window.__TRELVIK_DATA__.getState().ready"), true);
});

test("the host loads no GL driver, with the main window and the widget drawn", async () => {
  const s = await apps.start({ ready: "data" });
  await s.waitUntilShown();
  assert.deepEqual(await s.invoke("toggle_widget"), { ok: null });
  await s.handleOfPage("#widget", { timeout: 20000 });
  await s.waitFor(() => s.execute("return document.querySelector('[data-widget-card]') !== null"), { timeout: 20000 });
  const comm = (p) => readFileSync(`/proc/${p}/comm`, "utf8").trim();
  const [host] = descendants(s.driver.pid).filter((p) => comm(p) === "trelvik");
  const maps = readFileSync(`/proc/${host}/maps`, "utf8");
  assert.doesNotMatch(maps, /libLLVM|_dri\.so|libGLX_mesa|libEGL_mesa/);
  // The web process keeps its own display and still paints the pages.
  const web = descendants(host).find((p) => comm(p) === "WebKitWebProces");
  assert.match(readFileSync(`/proc/${web}/maps`, "utf8"), /libEGL_mesa/);
});
