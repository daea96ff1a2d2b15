// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { Event } from "../../model/records";
import * as statistics from "../../model/statistics";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { dataStore } from "../../store/dataStore";
import { TooltipProvider } from "../../ui/kit/Tooltip";
import { button, click } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { $, $all, renderView, resetViews, SCHEDULE, setData } from "../testViews";
import StatsView from "./StatsView";

vi.mock("../../model/statistics", async (original) => {
  const real = await original<typeof import("../../model/statistics")>();
  return { ...real, periodBreakdown: vi.fn(real.periodBreakdown) };
});

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(() => {
  resetViews();
  act(() => uiStore.setState({ tagFilter: [] }));
  vi.useRealTimers();
});

const OTHER = { ...SCHEDULE, id: "s2", name: "Спорт", icon: "⚽", color: "#30A46C", position: 1 };
let n = 0;
const occ = (start: string, end: string, fields: Partial<Event> = {}) =>
  makeEvent({ id: `o${++n}`, start, end, ...fields });

/** The screen on Wednesday 4 March 2026 at 12:00, weeks from Monday. */
function show(events: Event[], period?: "Месяц" | "Всё время", settings: Parameters<typeof setData>[1] = {}) {
  vi.useFakeTimers({ now: at("2026-03-04T12:00"), toFake: ["Date"] });
  setData(events, settings);
  act(() => dataStore.setState({ schedules: [SCHEDULE, OTHER] }));
  const view = renderView(<StatsView />);
  if (period) click(button(period));
  return view;
}

const subtitle = () => $("header p").textContent;
const card = (title: string) => $(`[data-stat-card="${title}"]`).textContent;
const value = (title: string) => $(`[data-stat-card="${title}"] [data-stat-value]`).textContent;
const rows = (panel: string) =>
  $all(`[data-panel="${panel}"] [data-share-row]`).map((r) => r.getAttribute("aria-label"));

describe("periods", () => {
  it("counts what overlaps the month, not the first day of the next one", () => {
    show([occ("2026-03-31T23:00", "2026-04-01T01:00"), occ("2026-04-01T09:00", "2026-04-01T10:00")], "Месяц");
    expect(subtitle()).toBe("Март 2026");
    expect(value("Событий")).toBe("1");
  });

  it("steps the month back from 31 March to February, and a switch to week shows this week again", () => {
    vi.useFakeTimers({ now: at("2026-03-31T12:00"), toFake: ["Date"] });
    setData([]);
    renderView(<StatsView />);
    click(button("Месяц"));
    click(button("Назад"));
    expect(subtitle()).toBe("Февраль 2026");
    click(button("Неделя"));
    expect(subtitle()).toBe("30 мар. – 5 апр. 2026");
  });

  it("has no stepping in all time and starts on the day of the earliest event", () => {
    show([occ("2024-05-06T09:00", "2024-05-06T10:00")], "Всё время");
    expect(subtitle()).toBe("6 мая 2024 – 31 мар. 2026");
    expect(button("Назад")).toBeNull();
    expect(value("Событий")).toBe("1");
  });

  it("shows only the empty state without occurrences", () => {
    show([], "Всё время");
    expect(document.body.textContent).toContain("За этот период событий нет");
    expect($all("[data-stat-card]")).toEqual([]);
  });
});

describe("figures", () => {
  it("counts overlaps once in the first card and twice in the schedule rows", () => {
    show([
      occ("2026-03-03T10:00", "2026-03-03T11:00"),
      occ("2026-03-03T10:00", "2026-03-03T11:00", { scheduleId: "s2" }),
    ]);
    expect(value("Занято времени")).toBe("1 ч");
    expect(rows("Часы по расписаниям")).toEqual(["📚 Учёба: 1 ч · 1 событие", "⚽ Спорт: 1 ч · 1 событие"]);
  });

  it("gives 75 % with two segments for 3 done and 1 missed", () => {
    const done = (day: string) => occ(`${day}T09:00`, `${day}T10:00`, { done: [day] });
    show([done("2026-03-02"), done("2026-03-03"), done("2026-03-04"), occ("2026-03-03T11:00", "2026-03-03T12:00")]);
    expect(value("Пройдено")).toBe("75%");
    expect(card("Пройдено")).toContain("3 из 4");
    expect(card("Без отметки")).toContain("Прошли, но не отмечены");
    expect($all("[data-segment]").map((s) => s.getAttribute("aria-label"))).toEqual([
      "Пройдено: 3 · 75%",
      "Пропущено: 1 · 25%",
    ]);
    expect($all("[data-legend]").map((l) => l.textContent)).toEqual(["Пройдено3", "Пропущено1", "Впереди0"]);
  });

  it("shows the 8 tags with the most minutes, lavender without a colour, and the weekday chart from Monday", () => {
    const tagged = Array.from({ length: 9 }, (_, i) =>
      occ("2026-03-05T09:00", `2026-03-05T${String(10 + i).padStart(2, "0")}:00`, { tags: [`t${i}`] }),
    );
    show(tagged, undefined, { tagColors: { t8: "#E5484D" } });
    const tagRows = $all('[data-panel="Часы по тегам"] [data-share-row]');
    expect(tagRows.map((r) => r.getAttribute("aria-label")!.split(":")[0])).toEqual([
      "#t8",
      "#t7",
      "#t6",
      "#t5",
      "#t4",
      "#t3",
      "#t2",
      "#t1",
    ]);
    const colours = tagRows.map((r) => (r.querySelector("[data-bar]") as HTMLElement).style.backgroundColor);
    expect(colours.slice(0, 2)).toEqual(["rgb(229, 72, 77)", "rgb(196, 181, 253)"]);
    expect($all("[data-weekday]").map((d) => d.dataset.weekday)).toEqual(["1", "2", "3", "4", "5", "6", "0"]);
    expect($('[data-weekday="4"]').getAttribute("aria-label")).toBe("Четверг: 45 ч");
  });

  it("leaves hidden schedules out and follows the tag filter", () => {
    show([
      occ("2026-03-03T10:00", "2026-03-03T12:00", { tags: ["a"] }),
      occ("2026-03-03T14:00", "2026-03-03T15:00", { scheduleId: "s2" }),
    ]);
    expect(value("Событий")).toBe("2");
    act(() => dataStore.setState({ schedules: [SCHEDULE, { ...OTHER, visible: false }] }));
    expect(rows("Часы по расписаниям")).toEqual(["📚 Учёба: 2 ч · 1 событие"]);
    act(() => dataStore.setState({ schedules: [SCHEDULE, OTHER] }));
    act(() => uiStore.getState().toggleTag("a"));
    expect([value("Событий"), value("Занято времени")]).toEqual(["1", "2 ч"]);
    expect(document.body.textContent).not.toContain("У событий этого периода нет тегов");
  });
});

describe("recomputing", () => {
  it("computes all time once per change of the data, not on every render", () => {
    const view = show(
      [occ("2025-01-06T09:00", "2025-01-06T10:00", { recurrence: { kind: "daily", interval: 1 } })],
      "Всё время",
    );
    const breakdown = vi.mocked(statistics.periodBreakdown);
    const calls = breakdown.mock.calls.length;
    for (let i = 0; i < 3; i++) {
      view.rerender(
        <TooltipProvider>
          <StatsView />
        </TooltipProvider>,
      );
    }
    expect(subtitle()).toBe("6 янв. 2025 – 31 мар. 2026");
    expect(breakdown.mock.calls.length).toBe(calls);
    act(() =>
      dataStore.setState({ events: [...dataStore.getState().events, occ("2026-03-05T09:00", "2026-03-05T10:00")] }),
    );
    expect(breakdown.mock.calls.length).toBe(calls + 1);
  });
});
