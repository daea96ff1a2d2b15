// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { expandEvents } from "../../model/expansion";
import { at } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { button, click } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { $, $all, renderView, resetViews, setCursor, setData, spans } from "../testViews";
import AgendaView from "./AgendaView";

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(resetViews);

const days = () => $all("[data-agenda-day]").map((d) => d.dataset.agendaDay);
const subtitle = () => $("header p").textContent;

// Opened on Wednesday 4 March 2026.
function show(events: Parameters<typeof setData>[0]) {
  setData(events);
  setCursor(at("2026-03-04T12:00"), "agenda");
  renderView(<AgendaView />);
}

describe("the agenda", () => {
  const events = spans(
    "2026-03-03T23:00/2026-03-04T01:00",
    "2026-03-31T09:00/2026-03-31T10:00",
    "2026-04-01T09:00/2026-04-01T10:00",
    "2026-04-28T09:00/2026-04-28T10:00",
    "2026-04-29T09:00/2026-04-29T10:00",
  );

  it("lists Wednesday to the Tuesday four weeks later, then eight weeks", () => {
    show(events);
    expect(days()).toEqual(["2026-03-04", "2026-03-31"]);
    expect(subtitle()).toBe("4 мар. – 31 мар. 2026 · 2 события · 3 ч");
    click(button("Показать ещё 4 недели"));
    expect(days()).toEqual(["2026-03-04", "2026-03-31", "2026-04-01", "2026-04-28"]);
    expect(subtitle()).toBe("4 мар. – 28 апр. 2026 · 4 события · 5 ч");
  });

  it("keeps its length across a cursor change", () => {
    show(events);
    click(button("Показать ещё 4 недели"));
    click(button("Вперёд"));
    expect(subtitle()).toMatch(/^11 мар\. – 5 мая 2026/);
  });

  it("lists an occurrence from 23:00 the day before under the first day", () => {
    show(events);
    expect($all("[data-occurrence]", $('[data-agenda-day="2026-03-04"]')).map((r) => r.dataset.occurrence)).toEqual([
      "A:2026-03-03",
    ]);
  });

  it("shows the empty text and still the button without occurrences", () => {
    show([]);
    expect(document.body.textContent).toContain("В ближайшие недели пусто");
    expect(button("Показать ещё 4 недели")).not.toBeNull();
    expect(subtitle()).toBe("4 мар. – 31 мар. 2026");
  });
});

describe("agenda rows", () => {
  const events = spans("2026-03-05T09:00/2026-03-05T10:00", "2026-03-06T09:00/2026-03-06T10:00");
  const row = (key: string) => $(`[data-occurrence="${key}"]`);

  it("a plain click opens the editor", () => {
    show(events);
    click(row("A:2026-03-05"));
    expect(uiStore.getState().editor).toMatchObject({ id: "A", occurrenceDate: "2026-03-05" });
  });

  it("with the selection not empty, a plain click adds the row to it", () => {
    show(events);
    const [first] = expandEvents(events, at("2026-03-05"), at("2026-03-06"));
    act(() => uiStore.getState().toggleSelect(first));
    click(row("B:2026-03-06"));
    expect(uiStore.getState().selection.map((o) => o.key)).toEqual(["A:2026-03-05", "B:2026-03-06"]);
    expect(uiStore.getState().editor).toBeNull();
    expect(row("B:2026-03-06").getAttribute("aria-pressed")).toBe("true");
  });

  it("the done checkbox marks the occurrence without opening the editor", () => {
    show(events);
    click($('[role="checkbox"]', row("A:2026-03-05")));
    expect($('[role="checkbox"]', row("A:2026-03-05")).getAttribute("aria-checked")).toBe("true");
    expect(uiStore.getState().editor).toBeNull();
  });
});
