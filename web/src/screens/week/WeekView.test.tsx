// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { expandEvents } from "../../model/expansion";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { dataStore } from "../../store/dataStore";
import { afterNextFrame } from "../../ui/afterNextFrame";
import { uiStore } from "../../ui/uiStore";
import { button, click } from "../../ui/testRender";
import {
  $,
  $all,
  dblclick,
  pointer,
  pressKey,
  renderView,
  resetViews,
  setCursor,
  setData,
  settle,
  spans,
  yOf,
} from "../testViews";
import WeekView from "./WeekView";

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(resetViews);

// The week of Monday 2 March 2026, shown on its Wednesday.
function show(events: Parameters<typeof setData>[0], settings: Parameters<typeof setData>[1] = {}) {
  setData(events, settings);
  setCursor(at("2026-03-04T12:00"), "week");
  renderView(<WeekView />);
}

const column = (day: string) => $(`[data-day-column="${day}"]`);
const blocksIn = (day: string) => $all("[data-occurrence]", column(day)).map((b) => b.dataset.occurrence);
const editor = () => uiStore.getState().editor;
const startOf = (id: string) => dataStore.getState().events.find((e) => e.id === id)?.start;

describe("what the grid draws", () => {
  it("counts what lies outside the visible hours and clips the rest", () => {
    show(
      spans(
        "2026-03-04T06:00/2026-03-04T07:00",
        "2026-03-04T07:00/2026-03-04T09:00",
        "2026-03-04T20:00/2026-03-04T21:00",
      ),
      {
        dayStartHour: 8,
        dayEndHour: 20,
      },
    );
    const wednesday = column("2026-03-04");
    expect(wednesday.textContent).toContain("↑ 1");
    expect(wednesday.textContent).toContain("↓ 1");
    expect(blocksIn("2026-03-04")).toEqual(["B:2026-03-04"]);
    const block = $('[data-occurrence="B:2026-03-04"]');
    expect([block.style.top, block.style.height]).toEqual(["1px", "62px"]);
    expect(column("2026-03-03").textContent).not.toContain("↑");
  });

  it("draws an overnight event on both days", () => {
    show(spans("2026-03-03T22:00/2026-03-04T02:00"));
    expect(blocksIn("2026-03-03")).toEqual(["A:2026-03-03"]);
    expect(blocksIn("2026-03-04")).toEqual(["A:2026-03-03"]);
  });

  it("shows an all-day event that ends at the next midnight on its one day", () => {
    show([makeEvent({ id: "A", scheduleId: "s1", start: "2026-03-06T00:00", end: "2026-03-07T00:00", allDay: true })]);
    expect($all("[data-occurrence]", $('[data-all-day="2026-03-06"]'))).toHaveLength(1);
    expect($all("[data-occurrence]", $('[data-all-day="2026-03-07"]'))).toHaveLength(0);
  });

  it("keeps its today button enabled in the current week and steps a week", () => {
    show([]);
    expect(button("Сегодня")?.disabled).toBe(false);
    click(button("Назад"));
    expect(uiStore.getState().cursor.getDate()).toBe(25);
    expect($("h1").textContent).toBe("23 фев. – 1 мар. 2026");
  });

  it("after a change, draws the blocks in view first and those far outside it once that frame is painted", async () => {
    // A scroller 300 px high at the top: 12:00 and 22:00 lie far below what it shows.
    Object.defineProperty(HTMLElement.prototype, "clientHeight", {
      configurable: true,
      get(this: HTMLElement) {
        return this.hasAttribute("data-week-grid") ? 300 : 0;
      },
    });
    try {
      show([]);
      const grid = $("[data-week-grid]");
      grid.scrollTop = 0;
      act(() => grid.dispatchEvent(new Event("scroll")));
      setData(
        spans(
          "2026-03-04T01:00/2026-03-04T02:00",
          "2026-03-04T22:00/2026-03-04T23:00",
          "2026-03-06T12:00/2026-03-06T13:00",
        ),
      );
      const drawn = () => $all("[data-occurrence]").map((b) => b.dataset.occurrence);
      expect(drawn()).toEqual(["A:2026-03-04"]);
      await act(() => new Promise<void>((resolve) => afterNextFrame(resolve)));
      expect(drawn()).toEqual(["A:2026-03-04", "B:2026-03-04", "C:2026-03-06"]);
    } finally {
      // Back to the one jsdom defines on Element.
      delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
    }
  });

  it("after one event changes, the other days still follow a new colour, a selection and an event moved onto them", () => {
    const events = spans("2026-03-04T10:00/2026-03-04T11:00", "2026-03-05T10:00/2026-03-05T11:00");
    show(events);
    const b = () => $('[data-occurrence="B:2026-03-05"]');
    const bBefore = b();
    act(() => dataStore.setState({ events: [{ ...events[0], title: "A2" }, events[1]] }));
    expect($('[data-occurrence="A:2026-03-04"]').getAttribute("aria-label")).toMatch(/^A2, /);
    expect(b()).toBe(bBefore);
    act(() => dataStore.setState({ schedules: [{ ...dataStore.getState().schedules[0], color: "#30A46C" }] }));
    // In March the block has ended: it shows the new colour dimmed.
    expect(b().style.backgroundColor).toBe("rgb(87, 115, 102)");
    act(() => uiStore.setState({ selection: [expandEvents([events[1]], at("2026-03-05"), at("2026-03-06"))[0]] }));
    expect(b().getAttribute("aria-pressed")).toBe("true");
    act(() =>
      dataStore.setState({
        events: [{ ...events[0], title: "A2", start: "2026-03-05T12:00", end: "2026-03-05T13:00" }, events[1]],
      }),
    );
    expect([blocksIn("2026-03-04"), blocksIn("2026-03-05")]).toEqual([[], ["B:2026-03-05", "A:2026-03-05"]]);
  });

  // A tall block shows two lines of its title at most: as its own text only when it cannot wrap further.
  it.each([
    ["Лекция 5", false],
    ["Supercalifragilistic", false],
    ["Семинар по матанализу", true],
    ["Stand-up", true],
    ["Встреча/созвон", true],
    ["東京 会議", true],
    ["Урок  12", true],
  ])("a tall block titled %j clamps it in a span: %s", (title, clamped) => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00").map((e) => ({ ...e, title })));
    const block = $('[data-occurrence="A:2026-03-04"]');
    expect(block.textContent).toBe(title);
    expect(block.querySelector(".clip-lines-2") !== null).toBe(clamped);
  });

  it("a block's marks and tag dot come and go with its event, its title alone left as its text", () => {
    const [plain] = spans("2026-03-04T10:00/2026-03-04T11:00");
    const marked = { ...plain, done: ["2026-03-04"], tags: ["study"] };
    show([marked], { tagColors: { study: "#E5484D" } });
    const block = () => $('[data-occurrence="A:2026-03-04"]');
    const drawn = () => ({
      text: block().textContent,
      check: block().querySelector("svg.lucide-check") !== null,
      dot: block().querySelector(".rounded-full") !== null,
    });
    expect(drawn()).toEqual({ text: "A", check: true, dot: true });
    act(() => dataStore.setState({ events: [plain] }));
    expect([drawn(), block().children.length]).toEqual([{ text: "A", check: false, dot: false }, 0]);
    act(() => dataStore.setState({ events: [{ ...plain, tags: ["study"] }] }));
    expect(drawn()).toEqual({ text: "A", check: false, dot: true });
    // The same nodes take a new title and a new dot colour (#30A46C, dimmed as the block has ended).
    act(() =>
      dataStore.setState({
        events: [{ ...plain, title: "A2", tags: ["study"] }],
        settings: { ...dataStore.getState().settings, tagColors: { study: "#30A46C" } },
      }),
    );
    expect([drawn().text, block().querySelector<HTMLElement>(".rounded-full")?.style.backgroundColor]).toEqual([
      "A2",
      "rgb(87, 115, 102)",
    ]);
  });

  it("has no all-day row without all-day occurrences", () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    expect(document.querySelector("[data-all-day-row]")).toBeNull();
  });
});

describe("pressing and dragging a block", () => {
  const block = () => $('[data-occurrence="A:2026-03-04"]');

  it("a press that travels no more than 4 px opens the editor", () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    pointer(block(), "pointerdown", 10, 100);
    pointer(block(), "pointermove", 14, 96);
    pointer(block(), "pointerup", 14, 96);
    expect(editor()).toMatchObject({ id: "A", occurrenceDate: "2026-03-04" });
  });

  it("Enter on a focused block opens the editor; other keys do nothing", () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    pressKey(block(), " ");
    expect(editor()).toBeNull();
    pressKey(block(), "Enter");
    expect(editor()).toMatchObject({ id: "A", occurrenceDate: "2026-03-04" });
  });

  it("with something selected, or with Ctrl, the press toggles the selection instead", () => {
    const events = spans("2026-03-04T10:00/2026-03-04T11:00", "2026-03-05T10:00/2026-03-05T11:00");
    show(events);
    pointer(block(), "pointerdown", 10, 100, { ctrlKey: true });
    pointer(block(), "pointerup", 10, 100, { ctrlKey: true });
    expect(uiStore.getState().selection.map((o) => o.key)).toEqual(["A:2026-03-04"]);
    const other = $('[data-occurrence="B:2026-03-05"]');
    pointer(other, "pointerdown", 10, 100);
    pointer(other, "pointerup", 10, 100);
    expect(uiStore.getState().selection.map((o) => o.key)).toEqual(["A:2026-03-04", "B:2026-03-05"]);
    expect(editor()).toBeNull();
  });

  it.each([
    ["one hour down", 0, 64, "2026-03-04T11:00"],
    ["one column right (100 px when unmeasured)", 100, 0, "2026-03-05T10:00"],
    ["a step down from 10:07 lands at 10:22", 0, 16, "2026-03-04T10:22"],
  ])("moves the event %s", async (_name, dx, dy, start) => {
    const minute = start.endsWith("22") ? "07" : "00";
    show(spans(`2026-03-04T10:${minute}/2026-03-04T11:${minute}`));
    pointer(block(), "pointerdown", 10, 100);
    pointer(block(), "pointermove", 10 + dx, 100 + dy);
    pointer(block(), "pointerup", 10 + dx, 100 + dy);
    await settle();
    expect(startOf("A")).toBe(start);
    expect(editor()).toBeNull();
  });

  it("shows the drop's range while dragging and stops at the last shown day", async () => {
    show(spans("2026-03-06T10:00/2026-03-06T11:00"), { hideWeekends: true });
    const friday = $('[data-occurrence="A:2026-03-06"]');
    pointer(friday, "pointerdown", 10, 100);
    pointer(friday, "pointermove", 260, 116);
    expect(friday.getAttribute("aria-label")).toBe("A, 10:15–11:15");
    pointer(friday, "pointerup", 260, 116);
    await settle();
    expect(startOf("A")).toBe("2026-03-06T10:15");
  });

  // The block's bottom 8 px resize it; the block is laid out at 100–162 px for the press.
  const laidOut = (el: HTMLElement) => {
    el.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 100, width: 100, height: 62 });
    return el;
  };

  it("resizing upwards from the bottom strip leaves 15 minutes", async () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    const handle = laidOut(block());
    pointer(handle, "pointerdown", 10, 160);
    pointer(handle, "pointermove", 10, 160 - 96);
    pointer(handle, "pointerup", 10, 160 - 96);
    await settle();
    expect(dataStore.getState().events[0]).toMatchObject({ start: "2026-03-04T10:00", end: "2026-03-04T10:15" });
  });

  it("a press just above the bottom strip moves the event", async () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    const b = laidOut(block());
    pointer(b, "pointerdown", 10, 153);
    pointer(b, "pointermove", 10, 153 + 64);
    pointer(b, "pointerup", 10, 153 + 64);
    await settle();
    expect(dataStore.getState().events[0]).toMatchObject({ start: "2026-03-04T11:00", end: "2026-03-04T12:00" });
  });

  it("a cancelled pointer ends the drag with nothing done", async () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    pointer(block(), "pointerdown", 10, 100);
    pointer(block(), "pointermove", 10, 200);
    pointer(block(), "pointercancel", 10, 200);
    pointer(block(), "pointerup", 10, 200);
    await settle();
    expect(startOf("A")).toBe("2026-03-04T10:00");
    expect(editor()).toBeNull();
  });
});

describe("creating on empty time", () => {
  const wednesday = () => column("2026-03-04");

  it("dragging down from 09:07 to 10:20 proposes 09:00–10:30", () => {
    show([]);
    pointer(wednesday(), "pointerdown", 10, yOf("09:07"));
    pointer(wednesday(), "pointermove", 10, yOf("10:20"));
    expect($("[data-create-preview]").textContent).toBe("09:00–10:301 ч 30 мин");
    pointer(wednesday(), "pointerup", 10, yOf("10:20"));
    expect(editor()?.draft).toMatchObject({ start: "2026-03-04T09:00", end: "2026-03-04T10:30" });
    expect(document.querySelector("[data-create-preview]")).toBeNull();
  });

  it("counts from the start hour of the grid", () => {
    show([], { dayStartHour: 8 });
    pointer(wednesday(), "pointerdown", 10, yOf("10:20", 8));
    pointer(wednesday(), "pointermove", 10, yOf("09:07", 8));
    pointer(wednesday(), "pointerup", 10, yOf("09:07", 8));
    expect(editor()?.draft).toMatchObject({ start: "2026-03-04T09:00", end: "2026-03-04T10:15" });
  });

  it("a pointer that stays in the pressed quarter creates nothing", () => {
    show([]);
    pointer(wednesday(), "pointerdown", 10, yOf("09:07"));
    pointer(wednesday(), "pointermove", 10, yOf("09:14"));
    pointer(wednesday(), "pointerup", 10, yOf("09:14"));
    expect(editor()).toBeNull();
  });

  it("a press on a block or a counter never starts a create", () => {
    show(spans("2026-03-04T01:00/2026-03-04T02:00", "2026-03-04T10:00/2026-03-04T11:00"), { dayStartHour: 8 });
    const counter = [...wednesday().querySelectorAll("button")].find((b) => b.textContent === "↑ 1")!;
    pointer(counter, "pointerdown", 10, 0);
    pointer(counter, "pointermove", 10, 200);
    pointer(counter, "pointerup", 10, 200);
    expect(editor()).toBeNull();
  });

  it.each([
    ["23:50 with the day ending at 24", "23:50", {}, "2026-03-04T23:30", "2026-03-05T00:30"],
    [
      "19:59 with the day ending at 20",
      "19:59",
      { dayStartHour: 8, dayEndHour: 20 },
      "2026-03-04T19:30",
      "2026-03-04T20:30",
    ],
  ])("a double-click at %s proposes an hour", (_name, time, settings, start, end) => {
    show([], settings);
    dblclick(wednesday(), 10, yOf(time, (settings as { dayStartHour?: number }).dayStartHour ?? 0));
    expect(editor()?.draft).toMatchObject({ start, end });
  });

  it("a double-click on a block does nothing", () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    dblclick($('[data-occurrence="A:2026-03-04"]'), 10, yOf("10:30"));
    expect(editor()).toBeNull();
  });
});

describe("the store drives the grid", () => {
  it("redraws at once when an event changes elsewhere", async () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    const [occ] = expandEvents(dataStore.getState().events, at("2026-03-04"), at("2026-03-05"));
    await act(() => dataStore.getState().moveOccurrence(occ, at("2026-03-05T10:00"), at("2026-03-05T11:00"), "all"));
    expect(blocksIn("2026-03-04")).toEqual([]);
    expect(blocksIn("2026-03-05")).toEqual(["A:2026-03-05"]);
  });
});

describe("the right-click menu", () => {
  it("opens for the block under the pointer and acts on it; empty time opens none", async () => {
    show(spans("2026-03-04T10:00/2026-03-04T11:00"));
    const menu = () => document.querySelector('[role="menu"]');
    act(() => {
      column("2026-03-04").dispatchEvent(
        new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }),
      );
    });
    expect(menu()).toBeNull();
    act(() => {
      $('[data-occurrence="A:2026-03-04"]').dispatchEvent(
        new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 70 }),
      );
    });
    const items = $all('[role="menuitem"]').map((i) => i.textContent);
    expect(items).toEqual(["Изменить", "Пройдено", "Дублировать", "Удалить"]);
    act(() => $all('[role="menuitem"]')[1].click());
    await settle();
    expect(dataStore.getState().events[0].done).toEqual(["2026-03-04"]);
  });

  it("opens for an all-day chip too", () => {
    show([
      makeEvent({
        id: "D",
        title: "D",
        scheduleId: "s1",
        start: "2026-03-05T00:00",
        end: "2026-03-05T23:59",
        allDay: true,
      }),
    ]);
    act(() => {
      $('[data-occurrence="D:2026-03-05"]').dispatchEvent(
        new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }),
      );
    });
    expect($all('[role="menuitem"]').map((i) => i.textContent)).toEqual([
      "Изменить",
      "Пройдено",
      "Дублировать",
      "Удалить",
    ]);
  });
});
