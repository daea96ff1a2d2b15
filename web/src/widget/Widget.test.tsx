// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { focusStore } from "../focus";
import { uiText } from "../i18n/language";
import { defaultSettings, type Event, type Settings } from "../model/records";
import { at, makeEvent } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { installFakeIpc, removeFakeIpc } from "../platform/testShell";
import { $, $all, SCHEDULE } from "../screens/testViews";
import { dataStore } from "../store/dataStore";
import { button, cleanup, click, render } from "../ui/testRender";
import Widget from "./Widget";
import { NO_COLOR } from "./widgetModel";

beforeAll(() => requireTimeZone(TEST_ZONE));

// The page's loads of its days; the tests put the records into the store themselves.
const { load } = vi.hoisted(() => ({ load: vi.fn(async (_from: Date, _to: Date) => undefined) }));
vi.mock("../store/rangeLoad", () => ({ loadRangeIntoStore: load }));
const ev = (id: string, title: string, start: string, end: string, fields: Partial<Event> = {}) =>
  makeEvent({ id, title, scheduleId: SCHEDULE.id, start, end, ...fields });

function show(now: string, events: Event[], settings: Partial<Settings> = {}) {
  vi.useFakeTimers({
    now: at(now),
    toFake: [
      "Date",
      "setInterval",
      "clearInterval",
      "setTimeout",
      "clearTimeout",
      "requestAnimationFrame",
      "cancelAnimationFrame",
    ],
  });
  act(() =>
    dataStore.setState({
      schedules: [SCHEDULE],
      events,
      settings: { ...defaultSettings, ...settings },
      ready: true,
      error: null,
    }),
  );
  return render(<Widget />);
}

const card = () => $("[data-widget-card]");
const hover = (on: boolean) =>
  act(() =>
    card().dispatchEvent(
      new MouseEvent(on ? "mouseover" : "mouseout", { bubbles: true, relatedTarget: on ? null : document.body }),
    ),
  );

beforeEach(() => {
  localStorage.clear();
  load.mockClear();
  focusStore.setState({ focus: null });
});
afterEach(() => {
  cleanup();
  removeFakeIpc();
  vi.useRealTimers();
});

describe("what the widget shows", () => {
  const lecture = ev("A", "Лекция", "2026-03-04T10:00", "2026-03-04T11:00");
  const seminar = ev("B", "Семинар", "2026-03-04T12:00", "2026-03-04T13:00");

  it("at 10:15: now, the bar at a quarter, 45 minutes left and 1:45:00 to the next", () => {
    show("2026-03-04T10:15", [lecture, seminar]);
    expect(card().textContent).toContain("Сейчас");
    expect(card().textContent).toContain("Лекция");
    expect($("[data-progress]").style.width).toBe("25%");
    expect(card().textContent).toContain(uiText.today.left(45));
    expect($("[data-countdown]").textContent).toBe("1:45:00");
    act(() => vi.advanceTimersByTime(5000));
    expect($("[data-countdown]").textContent).toBe("1:44:55");
    expect($("[data-glow]").style.getPropertyValue("--glow")).toBe(SCHEDULE.color);
  });

  it("at 23:30 with only tomorrow 09:00 ahead: free, a break, and 9:30:00", () => {
    show("2026-03-04T23:30", [lecture, ev("C", "Утро", "2026-03-05T09:00", "2026-03-05T10:00")]);
    expect(card().textContent).toContain("Свободно");
    expect(card().textContent).toContain(`${uiText.widget.untilNext}`);
    expect($('[data-layer="info"]').textContent).toContain("Далее · 09:00");
    expect($("[data-countdown]").textContent).toBe("9:30:00");
    expect($("[data-glow]").style.getPropertyValue("--glow")).toBe(NO_COLOR);
  });

  it("with nothing today or tomorrow says so twice, with the hover hint; all-day events do not count", () => {
    show("2026-03-04T08:00", [ev("D", "Весь день", "2026-03-04", "2026-03-04", { allDay: true })]);
    expect(card().textContent).toContain(uiText.widget.nothing);
    expect($('[data-layer="info"]').textContent).toBe(`${uiText.widget.nothing} · ${uiText.focus.hover}`);
  });

  it("size s drops the bar; size l lists up to three later ones, tomorrow's by name", () => {
    const list = [
      lecture,
      seminar,
      ev("E", "E", "2026-03-04T14:00", "2026-03-04T15:00"),
      ev("F", "F", "2026-03-05T09:00", "2026-03-05T10:00"),
      ev("G", "G", "2026-03-05T11:00", "2026-03-05T12:00"),
      ev("H", "H", "2026-03-05T12:00", "2026-03-05T13:00"),
    ];
    const small = show("2026-03-04T10:15", list, { widgetSize: "s" });
    expect($all("[data-progress]")).toHaveLength(0);
    expect($all("[data-later]")).toHaveLength(0);
    small.unmount();
    show("2026-03-04T10:15", list, { widgetSize: "l" });
    expect($all("[data-later]").map((li) => li.textContent)).toEqual([
      "14:00E",
      `${uiText.today.tomorrow}F`,
      `${uiText.today.tomorrow}G`,
    ]);
  });
});

describe("fading and click-through", () => {
  it("opacity 70 with fading: full after mount and while hovered, halved after the first frame, the fade waiting 2.5 s", () => {
    show("2026-03-04T10:15", [], { widgetOpacity: 70, widgetFade: true });
    expect(card().style.opacity).toBe("0.7");
    act(() => vi.advanceTimersByTime(20));
    expect(card().style.opacity).toBe("0.35");
    expect(card().style.transition).toContain("2500ms");
    hover(true);
    expect(card().style.opacity).toBe("0.7");
    expect(card().style.transition).toContain(" 0ms");
  });

  it("without fading keeps the setting's opacity", () => {
    show("2026-03-04T10:15", [], { widgetOpacity: 50, widgetFade: false });
    act(() => vi.advanceTimersByTime(20));
    expect(card().style.opacity).toBe("0.5");
  });

  it("click-through hides the open and hide buttons", () => {
    const normal = show("2026-03-04T10:15", []);
    expect(button(uiText.widget.open)).not.toBeNull();
    expect(button(uiText.widget.close)).not.toBeNull();
    normal.unmount();
    show("2026-03-04T10:15", [], { widgetClickThrough: true });
    expect(button(uiText.widget.open)).toBeNull();
    expect(button(uiText.widget.close)).toBeNull();
  });
});

describe("the focus layer", () => {
  it("starts on the current occurrence or free, and steers the running session; the chip shows while the pointer is away", () => {
    show("2026-03-04T10:15", [ev("A", "Лекция", "2026-03-04T10:00", "2026-03-04T11:00")]);
    hover(true);
    const focusLayer = () => $('[data-layer="focus"]');
    expect(focusLayer().textContent).toContain(`${uiText.focus.idle} · 25/5`);
    click(button(uiText.focus.start, focusLayer()));
    expect(focusStore.getState().focus).toMatchObject({ eventKey: "A:2026-03-04", eventTitle: "Лекция" });
    expect($all("[data-focus-chip]")).toHaveLength(0);
    click(button(uiText.focus.pause, focusLayer()));
    expect(focusStore.getState().focus?.pausedLeft).toBe(25 * 60_000);
    expect(focusLayer().textContent).toContain(uiText.focus.paused);
    hover(false);
    expect($("[data-focus-chip] [role=timer]").getAttribute("aria-label")).toBe("25:00");
    hover(true);
    click(button(uiText.focus.stop, focusLayer()));
    expect(focusStore.getState().focus).toBeNull();
    click(button(uiText.focus.free, focusLayer()));
    expect(focusStore.getState().focus?.eventKey).toBe("free");
  });

  it("at size l shows the dial and a bar of at least four rounds", () => {
    show("2026-03-04T10:15", [], { widgetSize: "l" });
    act(() =>
      focusStore.setState({
        focus: {
          eventKey: "free",
          eventTitle: "Свободный помодоро",
          eventEnd: at("2026-03-04T22:00").getTime(),
          phase: "break",
          phaseStart: at("2026-03-04T10:10").getTime(),
          phaseEnd: at("2026-03-04T10:20").getTime(),
          pausedLeft: null,
          round: 2,
        },
      }),
    );
    hover(true);
    expect($('[data-layer="focus"] [role=img]').getAttribute("aria-label")).toBe(uiText.focus.round(2));
    expect($all("[data-round]")).toHaveLength(4);
    expect($('[data-layer="focus"]').textContent).toContain(uiText.focus.rest);
  });

  it("costs no frames between the seconds: the current round steps with the clock, the layer out of sight is out of the drawing", () => {
    show("2026-03-04T10:15", [], { widgetSize: "l" });
    act(() => focusStore.getState().startFree());
    expect($('[data-layer="focus"]').style.visibility).toBe("hidden");
    hover(true);
    expect($('[data-layer="focus"]').style.visibility).toBe("visible");
    expect($('[data-layer="info"]').style.visibility).toBe("hidden");
    const current = () => $('[data-round="1"]').dataset.pulse;
    const steps = [current()];
    for (let second = 1; second <= 3; second++) {
      act(() => vi.advanceTimersByTime(1000));
      steps.push(current());
    }
    expect(steps).toEqual(["full", "dim", "full", "dim"]);
    expect(document.querySelector(".animate-pulse")).toBeNull();
  });
});

describe("inside the shell", () => {
  it("restores the position before the first show, sizes the window, loads its days and reloads once for a burst of changes", async () => {
    const ipc = installFakeIpc((cmd) => {
      if (cmd === "widget_ready") return true;
      if (cmd === "plugin:window|available_monitors")
        return [{ name: "", position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 }];
      if (cmd === "plugin:window|outer_size") return { width: 320, height: 150 };
      return null;
    }, "widget");
    localStorage.setItem("trelvik.widget-pos", JSON.stringify({ x: 50, y: 60 }));
    show("2026-03-04T10:15", []);
    await act(() => vi.waitFor(() => expect(ipc.commands()).toContain("plugin:window|show")));
    const windowCalls = ipc.calls
      .filter((c) => c.cmd.startsWith("plugin:window|set") || c.cmd === "plugin:window|show")
      .map((c) => c.cmd.slice(14));
    expect(windowCalls.indexOf("set_position")).toBeLessThan(windowCalls.indexOf("show"));
    expect(ipc.calls.find((c) => c.cmd === "plugin:window|set_position")?.args).toMatchObject({
      label: "widget",
      x: 50,
      y: 60,
    });
    expect(ipc.calls.find((c) => c.cmd === "plugin:window|set_size")?.args).toMatchObject({ width: 320, height: 2 });
    expect(ipc.calls.find((c) => c.cmd === "plugin:window|set_ignore_cursor_events")?.args).toMatchObject({
      value: false,
    });
    expect(localStorage.getItem("trelvik.widget-used")).toBe("1");

    const dataChanged = ipc.calls.find(
      (c) => c.cmd === "plugin:event|listen" && (c.args as { event: string }).event === "trelvik://data-changed",
    );
    const id = (dataChanged?.args as { handler: number }).handler;
    for (let i = 0; i < 30; i++) ipc.dispatch(id, { event: "trelvik://data-changed", payload: null });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(load.mock.calls.map(([from, to]) => [from.getTime(), to.getTime()])).toEqual(
      Array(2).fill([at("2026-03-04").getTime(), at("2026-03-07").getTime()]),
    );
  });

  it("loads the next days when the date rolls over", async () => {
    show("2026-03-04T23:59", []);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(59_000);
    });
    expect(load).toHaveBeenCalledTimes(1);
    // Past midnight, then the reload's short gathering wait.
    for (const ms of [2000, 500]) {
      await act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
      });
    }
    expect(load.mock.calls.map(([from]) => from.getTime())).toEqual([
      at("2026-03-04").getTime(),
      at("2026-03-05").getTime(),
    ]);
    expect(load.mock.calls[1][1].getTime()).toBe(at("2026-03-08").getTime());
  });
});
