// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { formatDate } from "../../model/dates";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { dataStore } from "../../store/dataStore";
import { uiStore } from "../../ui/uiStore";
import { $, $all, pointer, pressKey, renderView, resetViews, setCursor, setData, settle, spans } from "../testViews";
import MonthView from "./MonthView";

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(() => {
  resetViews();
  vi.restoreAllMocks();
});

function show(events: Parameters<typeof setData>[0]) {
  setData(events);
  setCursor(at("2026-03-18T12:00"), "month");
  renderView(<MonthView />);
}

const cell = (day: string) => $(`[data-day="${day}"]`);
const chipsIn = (day: string) => $all("[data-occurrence]", cell(day)).map((c) => c.dataset.occurrence);
const sameDay = (n: number) => Array.from({ length: n }, () => "2026-03-10T09:00/2026-03-10T10:00");

describe("month cells", () => {
  it("holds 42 days from the Monday before the first", () => {
    show([]);
    const days = $all("[data-day]").map((c) => c.dataset.day);
    expect(days).toHaveLength(42);
    expect([days[0], days[41]]).toEqual(["2026-02-23", "2026-04-05"]);
  });

  it.each([
    [3, 3, null],
    [4, 2, "ещё 2"],
  ])("%d occurrences on a day show %d chips", (n, chips, more) => {
    show(spans(...sameDay(n)));
    expect(chipsIn("2026-03-10")).toHaveLength(chips);
    expect(cell("2026-03-10").textContent?.includes("ещё")).toBe(more !== null);
    if (more) expect(cell("2026-03-10").textContent).toContain(more);
  });

  it("puts the all-day chip first and shows an overnight event on both days", () => {
    show([
      ...spans(
        "2026-03-10T08:00/2026-03-10T09:00",
        "2026-03-12T22:00/2026-03-13T01:00",
        "2026-03-14T22:00/2026-03-15T00:00",
      ),
      makeEvent({
        id: "D",
        title: "D",
        scheduleId: "s1",
        start: "2026-03-10T00:00",
        end: "2026-03-10T23:59",
        allDay: true,
      }),
    ]);
    expect(chipsIn("2026-03-10")).toEqual(["D:2026-03-10", "A:2026-03-10"]);
    expect([chipsIn("2026-03-12"), chipsIn("2026-03-13")]).toEqual([["B:2026-03-12"], ["B:2026-03-12"]]);
    expect([chipsIn("2026-03-14"), chipsIn("2026-03-15")]).toEqual([["C:2026-03-14"], []]);
  });

  it("is not a <button> holding other controls, and opens its day by click or key", () => {
    show(spans("2026-03-10T09:00/2026-03-10T10:00"));
    const day = cell("2026-03-10");
    expect(day.tagName).not.toBe("BUTTON");
    expect(day.querySelector("button")).toBeNull();
    expect([day.getAttribute("role"), day.tabIndex]).toEqual(["button", 0]);
    pressKey(day, "Enter");
    expect(uiStore.getState().view).toBe("today");
    expect(formatDate(uiStore.getState().cursor)).toBe("2026-03-10");
    setCursor(at("2026-03-18T12:00"), "month");
    pressKey(cell("2026-03-11"), " ");
    expect(formatDate(uiStore.getState().cursor)).toBe("2026-03-11");
  });

  it("Enter on a chip opens the editor, not the day", () => {
    show(spans("2026-03-10T09:00/2026-03-10T10:00"));
    pressKey($('[data-occurrence="A:2026-03-10"]'), "Enter");
    expect(uiStore.getState().editor).toMatchObject({ id: "A", occurrenceDate: "2026-03-10" });
    expect(uiStore.getState().view).toBe("month");
  });
});

describe("dragging a chip", () => {
  const chip = () => $('[data-occurrence="A:2026-03-10"]');
  /** Makes the element under every point the cell of that day. */
  const overDay = (day: string | null) => {
    document.elementFromPoint = () => (day ? cell(day) : document.body);
  };

  it("to another day moves the event there at the same times", async () => {
    show(spans("2026-03-10T09:00/2026-03-10T10:00"));
    overDay("2026-03-19");
    pointer(chip(), "pointerdown", 10, 10);
    pointer(chip(), "pointermove", 40, 50);
    expect(cell("2026-03-19").className).toContain("bg-lavender");
    expect($("[data-drag-label]").textContent).toBe("A");
    expect(chip().style.opacity).toBe("0.4");
    pointer(chip(), "pointerup", 40, 50);
    await settle();
    expect(dataStore.getState().events[0]).toMatchObject({ start: "2026-03-19T09:00", end: "2026-03-19T10:00" });
    expect(document.querySelector("[data-drag-label]")).toBeNull();
  });

  it.each([
    ["its own day", "2026-03-10"],
    ["outside the grid", null],
  ])("onto %s changes nothing", async (_name, day) => {
    show(spans("2026-03-10T09:00/2026-03-10T10:00"));
    overDay(day);
    pointer(chip(), "pointerdown", 10, 10);
    pointer(chip(), "pointermove", 40, 50);
    pointer(chip(), "pointerup", 40, 50);
    await settle();
    expect(dataStore.getState().events[0].start).toBe("2026-03-10T09:00");
    expect(uiStore.getState().editor).toBeNull();
  });

  it("a press without movement over 4 px opens the editor", () => {
    show(spans("2026-03-10T09:00/2026-03-10T10:00"));
    overDay("2026-03-19");
    pointer(chip(), "pointerdown", 10, 10);
    pointer(chip(), "pointermove", 13, 12);
    pointer(chip(), "pointerup", 13, 12);
    expect(uiStore.getState().editor).toMatchObject({ id: "A" });
    expect(dataStore.getState().events[0].start).toBe("2026-03-10T09:00");
  });

  it("grabbed on its second day, a multi-day event starts on the day it is dropped on", async () => {
    show(spans("2026-03-10T22:00/2026-03-11T02:00"));
    overDay("2026-03-20");
    const second = $('[data-occurrence="A:2026-03-10"]', cell("2026-03-11"));
    pointer(second, "pointerdown", 10, 10);
    pointer(second, "pointermove", 60, 60);
    pointer(second, "pointerup", 60, 60);
    await settle();
    expect(dataStore.getState().events[0]).toMatchObject({ start: "2026-03-20T22:00", end: "2026-03-21T02:00" });
  });
});

describe("the right-click menu", () => {
  it("opens for the chip under the pointer, on the chip's own day, and acts on it; a bare cell opens none", async () => {
    show(spans("2026-03-10T22:00/2026-03-11T02:00"));
    const menu = () => document.querySelector('[role="menu"]');
    const rightClick = (el: Element) =>
      act(() => {
        el.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }));
      });
    rightClick(cell("2026-03-12"));
    expect(menu()).toBeNull();
    rightClick($('[data-occurrence="A:2026-03-10"]', cell("2026-03-11")));
    expect($all('[role="menuitem"]').map((i) => i.textContent)).toEqual([
      "Изменить",
      "Пройдено",
      "Дублировать",
      "Удалить",
    ]);
    act(() => $all('[role="menuitem"]')[1].click());
    await settle();
    expect(dataStore.getState().events[0].done).toEqual(["2026-03-10"]);
  });
});
