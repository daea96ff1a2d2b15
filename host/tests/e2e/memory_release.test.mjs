// The main window hands its web process's garbage back when it is hidden:
// through the web extension, WebKit collects the whole JS heap then, rather
// than at a memory check of its own. That handler is WebKit's internal one,
// called only in the WebKit releases it was measured on; on any other the
// program must run as well, with the release off and saying so.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { descendants, programs } from "../../../testkit/program.mjs";

const apps = programs();
after(apps.stopAll);

test("hiding the main window collects what the page has let go of where WebKit's handler is known, and the page lives on", async (t) => {
  const s = await apps.start({ ready: "data" });
  await s.waitUntilShown();
  assert.equal(await s.execute("return window.__TRELVIK_IPC__.longTexts"), "extension");
  const release = await s.memoryRelease();
  t.diagnostic(release.line);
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
  if (release.on) {
    // WebKit's own collection for a hidden page comes some three seconds later.
    await s.waitFor(() => s.execute("return window.__probe.deref() === undefined"), { timeout: 2000, interval: 50 });
  } else {
    // Nothing to wait for: WebKit collects when its own check says so. The
    // page's asks for a release (this hiding among them) must harm nothing.
    assert.doesNotMatch(release.line, /not under the names/, "a WebKit the release was measured on");
    t.diagnostic(`WebKit ${release.webkit}: the release is off, so only the program's running with it off is checked`);
  }
  assert.equal(await s.execute("return performance.timeOrigin"), origin);
  assert.equal(await s.execute("return window.__TRELVIK_DATA__.getState().ready"), true);
  assert.deepEqual(await s.invoke("toggle_main"), { ok: null });
  await s.waitFor(() => s.execute("return document.visibilityState === 'visible'"), { timeout: 10000 });
  assert.equal(await s.execute("return performance.timeOrigin"), origin, "the web process lived through the asks");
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
