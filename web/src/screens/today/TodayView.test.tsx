// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { focusStore } from "../../focus";
import { uiText } from "../../i18n/language";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { dataStore } from "../../store/dataStore";
import { button, click } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { $, $all, renderView, resetViews, setCursor, setData, settle, spans } from "../testViews";
import TodayView from "./TodayView";

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(() => {
  resetViews();
  vi.useRealTimers();
});

const DAY = "2026-03-04";
const lecture = `${DAY}T10:00/${DAY}T11:00`;
const seminar = `${DAY}T11:30/${DAY}T12:30`;

function showAt(now: string, events: Parameters<typeof setData>[0], cursor = now) {
  vi.useFakeTimers({ now: at(now), toFake: ["Date", "setInterval", "clearInterval", "setTimeout", "clearTimeout"] });
  setData(events);
  setCursor(at(cursor), "today");
  renderView(<TodayView />);
}

const text = () => document.body.textContent ?? "";

describe("today", () => {
  it("counts down to the next occurrence every second", () => {
    showAt(`${DAY}T10:15`, spans(lecture, seminar));
    expect(text()).toContain("ещё 45 мин");
    expect($("[data-countdown]").textContent).toBe("1:15:00");
    act(() => vi.advanceTimersByTime(10_000));
    expect($("[data-countdown]").textContent).toBe("1:14:50");
  });

  it("moves on when an occurrence ends, though only the countdown follows every second", () => {
    showAt(`${DAY}T10:59`, spans(lecture, seminar));
    const opacities = () => $all("[data-occurrence]").map((r) => r.style.opacity);
    act(() => vi.advanceTimersByTime(50_000));
    expect($("[data-countdown]").textContent).toBe("30:10");
    expect(opacities()).toEqual(["1", "1"]);
    act(() => vi.advanceTimersByTime(10_000));
    expect(opacities()).toEqual(["0.45", "1"]);
    expect($('section[aria-label="Сейчас"]').textContent).toContain("ещё 30 мин");
    expect($(`[data-break="B:${DAY}"]`).textContent).toContain("ещё 30 мин");
  });

  it("shows the break in progress in the list and the now card", () => {
    showAt(`${DAY}T11:10`, spans(lecture, seminar));
    expect($(`[data-break="B:${DAY}"]`).textContent).toBe("11:00–11:30Сейчас перерыв · ещё 20 мин");
    expect($('section[aria-label="Сейчас"]').textContent).toContain("Перерыв");
    expect($('section[aria-label="Сейчас"]').textContent).toContain("ещё 20 мин");
  });

  it("fades what is over and says so once the day is done", () => {
    showAt(`${DAY}T13:00`, spans(lecture, seminar));
    expect($all("[data-occurrence]").map((r) => r.style.opacity)).toEqual(["0.45", "0.45"]);
    expect(text()).toContain("На сегодня всё — можно выдохнуть");
    expect(text()).toContain("Больше ничего на сегодня");
  });

  it("lists tomorrow's occurrences alone in the tomorrow panel", () => {
    showAt(
      `${DAY}T08:00`,
      spans(`${DAY}T09:00/${DAY}T10:00`, "2026-03-05T09:00/2026-03-05T10:00", "2026-03-06T09:00/2026-03-06T10:00"),
    );
    const panel = $('section[aria-label="Завтра"]');
    expect([...panel.querySelectorAll("button")].slice(1).map((b) => b.textContent)).toEqual(["09:00B"]);
  });

  it("gives breaks of at least 5 minutes only", () => {
    showAt(
      `${DAY}T08:00`,
      spans(
        `${DAY}T09:00/${DAY}T10:00`,
        `${DAY}T09:30/${DAY}T11:00`,
        `${DAY}T11:03/${DAY}T12:00`,
        `${DAY}T12:05/${DAY}T13:00`,
      ),
    );
    expect($all("[data-break]").map((b) => b.textContent)).toEqual(["12:00–12:05Перерыв · 5 мин"]);
  });
});

describe("what moves on the now card between the minutes", () => {
  // A 300 px track: an hour's lecture fills one pixel of it in 12 s.
  const widthOfTracks = () =>
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const width = this.getAttribute("role") === "progressbar" ? 300 : 0;
      return { width, height: 0, x: 0, y: 0, top: 0, left: 0, right: width, bottom: 0, toJSON: () => ({}) } as DOMRect;
    });
  const fill = () => $('section[aria-label="Лекция"] [role="progressbar"] > div');
  const dot = () => document.querySelector<HTMLElement>('section[aria-label="Лекция"] [data-pulse]');

  it("the bar moves by whole pixels only and the dot pulses with the seconds", () => {
    const measured = widthOfTracks();
    try {
      showAt(`${DAY}T10:15`, [
        makeEvent({ id: "lecture", title: "Лекция", start: `${DAY}T10:00`, end: `${DAY}T11:00` }),
      ]);
      expect(fill().style.width).toBe("25%");
      const watch = new MutationObserver(() => undefined);
      watch.observe(fill(), { attributes: true, attributeFilter: ["style"] });
      const pulse = [dot()?.dataset.pulse];
      for (let second = 1; second <= 5; second++) {
        act(() => vi.advanceTimersByTime(1000));
        pulse.push(dot()?.dataset.pulse);
      }
      // 5 s of the hour are 0.42 px: the bar stays as it was.
      expect(watch.takeRecords()).toHaveLength(0);
      expect(pulse).toEqual(["full", "dim", "full", "dim", "full", "dim"]);
      // Dimmed by its colour: an opacity would give the dot a layer made and dropped each second.
      expect(dot()?.style.opacity).toBe("");
      act(() => vi.advanceTimersByTime(2000));
      // 7 s: 75.58 px, drawn as 76.
      expect(watch.takeRecords()).toHaveLength(1);
      expect(parseFloat(fill().style.width)).toBeCloseTo((76 / 300) * 100, 6);
      watch.disconnect();
    } finally {
      measured.mockRestore();
    }
  });
});

describe("today between the minutes", () => {
  // The now card works out its time left once per render of the screen.
  const screenRenders = () => vi.spyOn(uiText.today, "left");

  it("a second changes the countdown and the dot alone; the minute's texts follow without a render between", () => {
    vi.useFakeTimers({
      now: at(`${DAY}T10:15`).getTime() + 30_000,
      toFake: ["Date", "setInterval", "clearInterval", "setTimeout", "clearTimeout"],
    });
    setData(spans(lecture, seminar));
    setCursor(at(`${DAY}T10:15`), "today");
    renderView(<TodayView />);
    const renders = screenRenders();
    const now = () => $("[data-pulse]").closest("section")?.textContent;
    const seen = [[$("[data-countdown]").textContent, $("[data-pulse]").dataset.pulse]];
    for (let second = 1; second <= 3; second++) {
      act(() => vi.advanceTimersByTime(1000));
      seen.push([$("[data-countdown]").textContent, $("[data-pulse]").dataset.pulse]);
    }
    expect(seen).toEqual([
      ["1:14:30", "full"],
      ["1:14:29", "dim"],
      ["1:14:28", "full"],
      ["1:14:27", "dim"],
    ]);
    expect(now()).toContain("ещё 45 мин");
    expect(renders).not.toHaveBeenCalled();
    // 10:16:00: the minute the cards' texts may change at.
    act(() => vi.advanceTimersByTime(27_000));
    expect(now()).toContain("ещё 44 мин");
    expect(renders).toHaveBeenCalled();
    renders.mockRestore();
  });
});

describe("the day's list drawn in parts", () => {
  it("settles when a break measures otherwise than the first one measured", () => {
    // The break before a row carries the row's key: the two heights are kept apart.
    let breakHeight = 35;
    const rect = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
      this: HTMLElement,
    ) {
      const height = this.hasAttribute("data-break") ? breakHeight : this.hasAttribute("data-occurrence") ? 60 : 0;
      return new DOMRect(0, 0, 100, height);
    });
    try {
      showAt(`${DAY}T08:00`, spans(lecture, seminar));
      breakHeight = 36;
      setData(spans(lecture, seminar, `${DAY}T14:00/${DAY}T15:00`));
      expect($all("[data-occurrence]").map((r) => r.dataset.occurrence)).toEqual([`A:${DAY}`, `B:${DAY}`, `C:${DAY}`]);
      expect($all("[data-break]").map((b) => b.dataset.break)).toEqual([`B:${DAY}`, `C:${DAY}`]);
    } finally {
      rect.mockRestore();
    }
  });
});

describe("the right-click menu", () => {
  it("opens for the row or all-day chip under the pointer and acts on it; a break row opens none", async () => {
    const holiday = makeEvent({
      id: "H",
      title: "H",
      scheduleId: "s1",
      start: `${DAY}T00:00`,
      end: `${DAY}T23:59`,
      allDay: true,
    });
    showAt(`${DAY}T08:00`, [...spans(lecture, seminar), holiday]);
    const menu = () => document.querySelector('[role="menu"]');
    const rightClick = (el: Element) =>
      act(() => {
        el.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }));
      });
    rightClick($(`[data-break="B:${DAY}"]`));
    expect(menu()).toBeNull();
    rightClick($(`[data-occurrence="H:${DAY}"]`));
    expect($all('[role="menuitem"]').map((i) => i.textContent)).toEqual([
      "Изменить",
      "Пройдено",
      "Дублировать",
      "Удалить",
    ]);
    act(() => $all('[role="menuitem"]')[1].click());
    await settle();
    rightClick($(`[data-occurrence="B:${DAY}"] .truncate`));
    act(() => $all('[role="menuitem"]')[1].click());
    await settle();
    expect(dataStore.getState().events.map((e) => [e.id, e.done])).toEqual([
      ["A", []],
      ["B", [DAY]],
      ["H", [DAY]],
    ]);
  });
});

describe("focus on the current occurrence", () => {
  it("starts from the now card, then pauses, resumes and stops from its strip", () => {
    localStorage.clear();
    act(() => focusStore.setState({ focus: null }));
    showAt(`${DAY}T10:15`, spans(lecture, seminar));
    const card = () => $('section[aria-label="A"]');
    click(button("Фокус", card()));
    expect(focusStore.getState().focus).toMatchObject({ eventKey: `A:${DAY}`, phase: "work", round: 1 });
    expect(card().textContent).toContain("круг 1");
    expect(card().textContent).toContain("25:00");
    act(() => vi.advanceTimersByTime(61_000));
    expect(card().textContent).toContain("23:59");
    click(button("Пауза", card()));
    act(() => vi.advanceTimersByTime(5_000));
    expect(card().textContent).toContain("на паузе");
    expect(card().textContent).toContain("23:59");
    click(button("Продолжить", card()));
    expect(focusStore.getState().focus?.pausedLeft).toBeNull();
    click(button("Остановить", card()));
    expect(focusStore.getState().focus).toBeNull();
    expect(button("Фокус", card())).not.toBeNull();
    // Clicks on the focus controls never open the editor.
    expect(uiStore.getState().editor).toBeNull();
  });
});

describe("the period control", () => {
  it("disables its today button on today and steps a day at a time", () => {
    showAt(`${DAY}T10:15`, []);
    expect(button("Сегодня")?.disabled).toBe(true);
    click(button("Вперёд"));
    expect(uiStore.getState().cursor.getDate()).toBe(5);
    expect(button("Сегодня")?.disabled).toBe(false);
    click(button("Сегодня"));
    expect(uiStore.getState().cursor.getDate()).toBe(4);
  });
});

describe("another day", () => {
  it("has no now or next card and fades nothing", () => {
    showAt(`${DAY}T13:00`, spans(`2026-03-05T10:00/2026-03-05T11:00`), "2026-03-05T09:00");
    expect(document.querySelector("[data-countdown]")).toBeNull();
    expect(document.querySelector('section[aria-label="Сейчас"]')).toBeNull();
    expect($("[data-occurrence]").style.opacity).toBe("1");
    expect($("h1").textContent).toBe("Четверг");
  });

  it("without occurrences invites to add one at 10:00 and points to the next", () => {
    showAt(`${DAY}T13:00`, spans(`2026-03-20T18:30/2026-03-20T19:00`), "2026-03-06T09:00");
    expect(text()).toContain("Свободный день");
    expect(text()).toContain("Ближайшее:A20 мар., 18:30");
    click(button("Добавить событие"));
    expect(uiStore.getState().editor?.draft).toMatchObject({ start: "2026-03-06T10:00", end: "2026-03-06T11:00" });
  });
});
