// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { at } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { dataStore } from "../../store/dataStore";
import { button, click, pressEscape } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { $all, renderView, resetViews, SCHEDULE, setCursor, setData, spans } from "../testViews";
import FreeTimeDialog from "./FreeTimeDialog";

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(() => {
  resetViews();
  act(() => uiStore.setState({ freeTime: false }));
  vi.useRealTimers();
});

const slotTexts = () => $all("[data-free-slot]").map((b) => b.innerText ?? b.textContent);
const dayTitles = () => $all("[data-free-day] h3").map((h) => h.textContent);

/** Opens the dialog on Friday 6 March 2026 at 10:07. */
function open(events: Parameters<typeof setData>[0], settings: Parameters<typeof setData>[1] = {}) {
  vi.useFakeTimers({ now: at("2026-03-06T10:07"), toFake: ["Date"] });
  setData(events, settings);
  setCursor(at("2026-03-06T10:07"), "today");
  renderView(<FreeTimeDialog />);
  act(() => uiStore.getState().setFreeTime(true));
}

describe("FreeTimeDialog", () => {
  it("searches seven days for an hour, skipping weekends, within 09:00–19:00 by default", () => {
    open(spans("2026-03-06T12:00/2026-03-06T13:05"));
    expect(document.body.textContent).toContain("Ищу с 09:00 до 19:00 — как в настройках «Недели»");
    expect(dayTitles()).toEqual([
      "Пятница, 6 марта",
      "Понедельник, 9 марта",
      "Вторник, 10 марта",
      "Среда, 11 марта",
      "Четверг, 12 марта",
    ]);
    expect($all("[data-free-day='2026-03-06'] [data-free-slot]").map((b) => b.textContent)).toEqual([
      "10:15–11:15свободно 1 ч 45 мин",
      "13:15–14:15свободно 5 ч 45 мин",
    ]);
  });

  it("follows the duration, the range, the switch and the working hours", () => {
    open(spans("2026-03-06T10:15/2026-03-06T11:30"), { dayStartHour: 8, dayEndHour: 20 });
    expect(document.body.textContent).toContain("Ищу с 08:00 до 20:00");
    click(button("3 ч"));
    click(button("3 дня"));
    expect(dayTitles()).toEqual(["Пятница, 6 марта"]);
    act(() => ($all('[role="switch"]')[0] as HTMLElement).click());
    expect(dayTitles()).toEqual(["Пятница, 6 марта", "Суббота, 7 марта", "Воскресенье, 8 марта"]);
    expect(slotTexts()[0]).toContain("11:30–14:30");
  });

  it("leaves hidden schedules out and says so when nothing is free", () => {
    const hidden = { ...SCHEDULE, id: "s2", visible: false };
    open([]);
    act(() =>
      dataStore.setState({
        schedules: [SCHEDULE, hidden],
        events: spans("2026-03-06T00:00/2026-03-20T00:00").map((e) => ({ ...e, scheduleId: "s2" })),
      }),
    );
    expect(dayTitles()[0]).toBe("Пятница, 6 марта");
    act(() => dataStore.setState({ events: spans("2026-03-06T00:00/2026-03-20T00:00") }));
    expect(dayTitles()).toEqual([]);
    expect(document.body.textContent).toContain("Свободных окон не нашлось");
  });

  it("turns a slot into a new event on the Week view and closes", () => {
    open([]);
    click(button("1 ч 30 мин"));
    click($all("[data-free-slot]")[0]);
    const ui = uiStore.getState();
    expect(ui.freeTime).toBe(false);
    expect(ui.view).toBe("week");
    expect(ui.cursor).toEqual(at("2026-03-06T10:15"));
    expect([ui.editor?.id, ui.editor?.draft.start, ui.editor?.draft.end]).toEqual([
      null,
      "2026-03-06T10:15",
      "2026-03-06T11:45",
    ]);
  });

  it("starts at the defaults again after Escape", () => {
    open([]);
    click(button("3 дня"));
    pressEscape();
    expect(uiStore.getState().freeTime).toBe(false);
    act(() => uiStore.getState().setFreeTime(true));
    expect(dayTitles()).toHaveLength(5);
  });
});
