// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ToastPayload } from "../platform/toastPayload";
import { installFakeIpc, removeFakeIpc, type FakeIpc } from "../platform/testShell";
import { button, cleanup, click, render } from "../ui/testRender";
import ToastWindow from "./ToastWindow";

let ipc: FakeIpc;
let queue: unknown[];
let visible: boolean;

const toast = (id: string, fields: Partial<ToastPayload> = {}): ToastPayload => ({
  id,
  title: `Toast ${id}`,
  body: `Body ${id}`,
  theme: "light",
  ttl: 10_000,
  ...fields,
});

const reminder = (id: string, ttl = 10_000) =>
  toast(id, {
    ttl,
    action: {
      eventId: `e${id}`,
      date: "2026-03-02",
      done: "Пройдено",
      snooze: "Через 5 мин",
      undo: "Отменить",
      marked: "Отмечено пройденным",
    },
  });

beforeEach(() => {
  vi.useFakeTimers();
  pointerOnList = false;
  vi.spyOn(Element.prototype, "matches").mockImplementation(function (this: Element, selector: string) {
    return selector === ":hover"
      ? pointerOnList && this.closest("[data-toast-list]") !== null
      : matches.call(this, selector);
  });
  queue = [];
  visible = false;
  ipc = installFakeIpc((cmd, args) => {
    if (cmd === "take_toasts") return queue.splice(0);
    if (cmd === "plugin:event|listen") return 1;
    if (cmd === "plugin:window|is_visible") return visible;
    if (cmd === "toast_visible") visible = (args as { visible: boolean }).visible;
    return null;
  }, "toast");
});

afterEach(() => {
  vi.restoreAllMocks();
  cleanup();
  removeFakeIpc();
  vi.useRealTimers();
});

const wait = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

async function mount(...initial: ToastPayload[]) {
  queue.push(...initial);
  const r = render(<ToastWindow />);
  await wait();
  return r;
}

/** Queues values and nudges the window as the host does. */
async function nudge(...values: unknown[]) {
  queue.push(...values);
  const listen = ipc.calls.find((c) => c.cmd === "plugin:event|listen")!.args as { event: string; handler: number };
  expect(listen.event).toBe("trelvik://toast");
  act(() => ipc.dispatch(listen.handler, { event: listen.event, payload: null }));
  await wait();
}

const shown = () =>
  [...document.querySelectorAll("[data-toast]:not([data-leaving])")].map((e) => e.getAttribute("data-toast"));
const drawn = () => [...document.querySelectorAll("[data-toast]")].map((e) => e.getAttribute("data-toast"));
const list = () => document.querySelector("[data-toast-list]")!;
const emitted = () =>
  ipc.calls.filter((c) => c.cmd === "plugin:event|emit").map((c) => c.args as { event: string; payload: unknown });

/** Where the page's hover state says the pointer is, as WebKit keeps it. */
let pointerOnList = false;
const matches = Element.prototype.matches;

/** The pointer moves onto or off the list, with the events a browser sends. */
function hover(on: boolean) {
  pointerOnList = on;
  act(() => {
    list().dispatchEvent(
      new MouseEvent(on ? "pointerover" : "pointerout", { bubbles: true, relatedTarget: on ? document.body : null }),
    );
  });
}

describe("pulling", () => {
  it("shows the newest three of one pull, slides the oldest out and removes it 260 ms later", async () => {
    await mount();
    await nudge(toast("1"), toast("2"), toast("3"), toast("4"));
    expect(shown()).toEqual(["4", "3", "2"]);
    expect(drawn()).toEqual(["4", "3", "2", "1"]);
    await wait(259);
    expect(drawn()).toContain("1");
    await wait(1);
    expect(drawn()).toEqual(["4", "3", "2"]);
  });

  it("takes what was queued before it started, ignores values it cannot draw and follows the newest theme", async () => {
    await mount(toast("1", { theme: "dark" }));
    expect(shown()).toEqual(["1"]);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    await nudge(null, { title: "no id" }, toast("2", { theme: "light" }));
    expect(shown()).toEqual(["2", "1"]);
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
  });
});

describe("the countdown", () => {
  it("stops while the pointer is over the list and resumes with the time left", async () => {
    await mount(toast("1"));
    await wait(4000);
    hover(true);
    await wait(30_000);
    expect(shown()).toEqual(["1"]);
    hover(false);
    await wait(5750);
    expect(shown()).toEqual(["1"]);
    await wait(250);
    expect(shown()).toEqual([]);
  });

  it("keeps a toast without a life until it is closed", async () => {
    await mount(toast("1", { ttl: 0 }));
    await wait(600_000);
    expect(shown()).toEqual(["1"]);
    click(button("Закрыть"));
    expect(shown()).toEqual([]);
  });

  it("counts the next toast down after the last one went away under the pointer", async () => {
    await mount(reminder("1"));
    hover(true);
    click(button("Через 5 мин"));
    await wait(260);
    expect(drawn()).toEqual([]);
    await nudge(toast("2"));
    await wait(10_000);
    expect(shown()).toEqual([]);
  });
});

describe("answers", () => {
  it("done marks the reminder, offers undo for 6 s and then lets it go; undo restores it", async () => {
    await mount(reminder("1"));
    click(button("Пройдено"));
    expect(document.body.textContent).toContain("Отмечено пройденным");
    expect(button("Через 5 мин")).toBeNull();
    await wait(5000);
    click(button("Отменить"));
    expect(button("Пройдено")).not.toBeNull();
    await wait(9750);
    expect(shown()).toEqual(["1"]);
    click(button("Пройдено"));
    await wait(6000);
    expect(shown()).toEqual([]);
    await wait();
    expect(emitted()).toEqual([
      { event: "trelvik://notification-action", payload: { action: "done", eventId: "e1", date: "2026-03-02" } },
      { event: "trelvik://notification-action", payload: { action: "undo", eventId: "e1", date: "2026-03-02" } },
      { event: "trelvik://notification-action", payload: { action: "done", eventId: "e1", date: "2026-03-02" } },
    ]);
  });

  it("lets a marked reminder go 6 s after the pointer left, though the replaced button sent no leave event", async () => {
    await mount(reminder("1"), reminder("2", 60_000));
    hover(true);
    click(button("Пройдено", document.querySelector('[data-toast="1"]')!));
    // Only the hover state follows the pointer away: no event reaches the page.
    pointerOnList = false;
    await wait(250);
    await wait(5500);
    expect(shown()).toEqual(["2", "1"]);
    await wait(750);
    expect(shown()).toEqual(["2"]);
    await wait(60_000);
    expect(shown()).toEqual([]);
    await wait(260);
    expect(visible).toBe(false);
  });

  it("snooze sends its answer and the toast leaves; a click on the body opens the main window", async () => {
    await mount(reminder("1"), toast("2"));
    click(button("Через 5 мин"));
    expect(shown()).toEqual(["2"]);
    click(document.querySelector('[data-toast="2"] [role="button"]'));
    expect(shown()).toEqual([]);
    await wait();
    expect(emitted().map((e) => (e.payload as { action: string }).action)).toEqual(["snooze"]);
    expect(ipc.commands()).toContain("open_main");
  });

  it("an update offer installs or waits; a plain notice has no buttons", async () => {
    await mount(
      toast("1", { update: { install: "Установить", later: "Позже" } }),
      toast("2", { update: { install: "Установить", later: "Позже" } }),
      toast("3"),
    );
    expect(document.querySelector('[data-toast="3"] button:not([aria-label])')).toBeNull();
    click(button("Установить", document.querySelector('[data-toast="3"]')!.parentElement!));
    click(button("Позже"));
    await wait();
    expect(emitted()).toEqual([{ event: "trelvik://update-install", payload: null }]);
    expect(ipc.commands()).not.toContain("open_main");
  });
});

describe("the window", () => {
  it("is sized to the list before it is shown, drawn afresh once shown and after an entrance, and hidden when the last toast is gone", async () => {
    await mount(toast("1"));
    const order = ipc
      .commands()
      .filter((c) => c === "plugin:window|set_size" || c === "toast_shape" || c === "toast_visible");
    // The empty start hides; the first toast sizes and shapes, shows, then grows by a pixel and back.
    expect(order.slice(-4)).toEqual([
      "plugin:window|set_size",
      "toast_shape",
      "toast_visible",
      "plugin:window|set_size",
    ]);
    const sizes = () =>
      ipc.calls
        .filter((c) => c.cmd === "plugin:window|set_size")
        .map((c) => c.args as { width: number; height: number });
    // The sizes asked for in turn (a repeated fit changes nothing).
    const steps = () =>
      sizes()
        .map((c) => c.height)
        .filter((h, i, all) => i === 0 || h !== all[i - 1]);
    expect(sizes()[0]).toMatchObject({ width: 500 });
    const fit = sizes()[0].height;
    const grown = Math.max(fit, window.innerHeight) + 1;
    expect(visible).toBe(true);
    // Back once the grown size has arrived.
    expect(steps()).toEqual([fit, grown]);
    act(() => window.dispatchEvent(new Event("resize")));
    await wait();
    expect(steps()).toEqual([fit, grown, fit]);

    const pill = document.querySelector("[data-toast='1']")!;
    act(() => pill.querySelector("button")!.dispatchEvent(new Event("animationend", { bubbles: true })));
    await wait();
    expect(steps()).toEqual([fit, grown, fit]);
    act(() => pill.dispatchEvent(new Event("animationend", { bubbles: true })));
    // No resize reported: back after a second all the same.
    await wait(1000);
    expect(steps()).toEqual([fit, grown, fit, grown, fit]);

    click(button("Закрыть"));
    await wait(260);
    expect(visible).toBe(false);
    expect(
      ipc.calls
        .filter((c) => c.cmd === "toast_visible")
        .map((c) => c.args)
        .slice(-2),
    ).toEqual([{ visible: true }, { visible: false }]);
  });

  it("makes the page transparent", async () => {
    await mount();
    expect(document.documentElement.style.background).toBe("transparent");
    expect(document.body.style.background).toBe("transparent");
  });
});
