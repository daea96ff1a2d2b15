// The tray icon of the real binary, as a desktop's tray host sees it: its
// registration, properties and menu, and what its clicks do.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { Program, freshEnv } from "../../../testkit/program.mjs";
import { ownDisplay, waitUntil, windowRole, windowsNamed } from "../../../testkit/x11.mjs";
import { iconShownSays, startTrayHost, waitUntilIconShown } from "./tray_host.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Started until the window is shown: the page sends its own tray labels just
// before it shows the window, so once it is shown those labels can no longer
// overwrite a test's.

const visible = async (s) => (await s.invoke("plugin:window|is_visible", {})).ok;

test("without a tray host the program runs, and its icon appears when a host starts later", async () => {
  const s = await Program.start({ ready: "shown" });
  let host;
  try {
    assert.deepEqual(await s.invoke("set_tray_tooltip", { text: "Trelvik" }), { ok: null });
    host = await startTrayHost();
    const service = await host.waitForItem(5000);
    assert.match(service, /^org\.kde\.StatusNotifierItem-\d+-\d+$/);
    assert.equal((await host.props()).Id, "tray");
  } finally {
    await host?.stop();
    await s.stop();
  }
});

// A window manager, so a minimised window is iconic as on a desktop.
describe("closing the main window with and without a tray host", () => {
  let display, s, host;
  before(async () => {
    display = await ownDisplay(freshEnv().env);
    s = await Program.start({ env: display.env, ready: "shown" });
  });
  after(async () => {
    await s?.stop();
    await host?.stop();
    display?.stop();
  });

  const close = () => s.invoke("plugin:window|close", { label: "main" });
  const windowState = () => {
    const id = windowsNamed("Trelvik", display.env).find((w) => windowRole(w, display.env) === "main");
    if (!id) return null;
    return execFileSync("xprop", ["-id", id, "WM_STATE"], { env: display.env, encoding: "utf8" }).match(
      /window state: (\w+)/,
    )?.[1];
  };
  // Closed without a tray host: iconic in the window manager, never hidden,
  // and the program goes on.
  async function closedToTheTaskbar() {
    assert.deepEqual(await close(), { ok: null });
    await waitUntil(() => windowState() === "Iconic", 5000, "the window iconic");
    assert.equal(await visible(s), true, "the window was hidden");
    assert.deepEqual(await s.invoke("open_main"), { ok: null });
    await waitUntil(() => windowState() === "Normal", 5000, "the window back");
  }

  test("without a tray host a close minimises the window instead of hiding it", async () => {
    assert.deepEqual(iconShownSays(s), []);
    await closedToTheTaskbar();
  });

  test("a tray host that appears brings the close to the tray back, and one that leaves takes it away", async () => {
    host = await startTrayHost();
    await waitUntilIconShown(s);
    assert.deepEqual(await close(), { ok: null });
    await s.waitFor(async () => (await visible(s)) === false, { timeout: 5000 });
    assert.deepEqual(await s.invoke("open_main"), { ok: null });
    await s.waitFor(() => visible(s), { timeout: 5000 });

    await host.stop();
    host = null;
    await s.waitFor(() => iconShownSays(s).at(-1) === false);
    await closedToTheTaskbar();
  });
});

describe("with a tray host", () => {
  let host, s, service;
  before(async () => {
    host = await startTrayHost();
    s = await Program.start({ ready: "shown" });
    service = await host.waitForItem();
  });
  after(async () => {
    await s?.stop();
    await host?.stop();
  });

  test("the icon shows the product name, a drawn picture and a menu that opens on the right click only", async () => {
    const p = await host.props();
    assert.equal(p.Id, "tray");
    assert.equal(p.Title, "Trelvik");
    assert.equal(p.Status, "Active");
    // The page soon puts what runs now and next under the name.
    assert.equal(p.ToolTip.title.split("\n")[0], "Trelvik");
    assert.equal(p.ItemIsMenu, false);
    assert.equal(p.Menu, "/MenuBar");
    const sizes = Object.fromEntries(p.IconPixmap.map(([w, h, n]) => [`${w}x${h}`, n]));
    assert.equal(sizes["32x32"], 32 * 32 * 4);
    assert.ok(sizes["16x16"] && sizes["64x64"], JSON.stringify(sizes));
  });

  test("the menu has open, widget, a separator and quit with the start-up labels", async () => {
    const menu = await host.menu();
    assert.deepEqual(
      menu.map((i) => (i.type === "separator" ? "---" : i.label)),
      ["Открыть", "Мини-виджет", "---", "Выход"],
    );
    assert.ok(menu.every((i) => i.enabled && i.visible));
  });

  test("set_tray_labels and set_tray_tooltip reach the tray host", async () => {
    assert.deepEqual(await s.invoke("set_tray_labels", { open: "Open", widget: "Mini_widget", quit: "Quit" }), {
      ok: null,
    });
    await s.waitFor(async () => (await host.menu())[0].label === "Open");
    assert.deepEqual(
      (await host.menu()).map((i) => i.label),
      ["Open", "Mini__widget", "", "Quit"], // an underscore is not taken for a mnemonic
    );
    const tip = "Trelvik\nСейчас: <b>Лекция</b> до 11:30\nДалее: Семинар в 12:00";
    assert.deepEqual(await s.invoke("set_tray_tooltip", { text: tip }), { ok: null });
    await s.waitFor(async () => (await host.props()).ToolTip.title === tip);
    assert.deepEqual(await s.invoke("set_tray_tooltip", { text: "" }), { ok: null });
    await s.waitFor(async () => (await host.props()).ToolTip.title === "");
    assert.deepEqual(await s.invoke("set_tray_labels", { open: "Открыть", widget: "Мини-виджет", quit: "Выход" }), {
      ok: null,
    });
    await s.waitFor(async () => (await host.menu())[0].label === "Открыть");
  });

  test("a left click and the open item show the hidden main window; other clicks do not", async () => {
    for (const show of [() => host.activate(), () => host.click("open")]) {
      assert.deepEqual(await s.invoke("plugin:window|hide", {}), { ok: null });
      await s.waitFor(async () => !(await visible(s)));
      // Each click is answered after the program has acted on it on its main
      // thread, so a show it caused would be done by the time this asks.
      await host.contextMenu();
      await host.secondaryActivate();
      assert.equal(await visible(s), false, "a right or middle click leaves the window hidden");
      await show();
      await s.waitFor(() => visible(s), { timeout: 5000 });
    }
    await host.activate(); // while shown: it stays shown, no toggle
    assert.equal(await visible(s), true);
  });

  test("quit from the menu ends the program", async () => {
    await host.click("quit");
    await host.waitForGone(service, 10000);
  });
});
