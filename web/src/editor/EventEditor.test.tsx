// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { uiText } from "../i18n";
import { openOccurrenceEditor } from "../flows/eventFlows";
import type { Event } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { $, renderView, resetViews, setData, settle } from "../screens/testViews";
import { dataStore } from "../store/dataStore";
import { button, click, stubPopupMeasures, typeInto } from "../ui/testRender";
import { uiStore } from "../ui/uiStore";
import EventEditor from "./EventEditor";

beforeAll(() => {
  requireTimeZone(TEST_ZONE);
  stubPopupMeasures();
});
afterEach(() => {
  resetViews();
  act(() => uiStore.setState({ editor: null, toasts: [] }));
});

function open(event: Event) {
  setData([event]);
  act(() => openOccurrenceEditor(event));
  renderView(<EventEditor />);
}

type Edit = () => void;

const retitle: Edit = () => typeInto($(`input[aria-label="${uiText.event.title}"]`), "Renamed");
const setEnd =
  (time: string): Edit =>
  () => {
    click($(`button[aria-label="${uiText.event.end}"]`));
    click($(`[data-time="${time}"]`));
  };
const allDayOn: Edit = () => click($(`button[role="switch"][aria-label="${uiText.event.allDay}"]`));

/** Presses save and waits for the editor to close (the first write waits for the repository to load). */
async function saveAndClose() {
  click(button(uiText.event.save));
  await act(() => vi.waitFor(() => expect(uiStore.getState().editor).toBeNull()));
}

const stored = (id: string) => dataStore.getState().events.find((e) => e.id === id)!;

describe("saving from the editor", () => {
  const imported = makeEvent({ id: "imp", start: "2026-03-04T10:00", end: "2026-03-06T12:00", sourceKey: "ics:1" });
  const importedAllDay = makeEvent({
    id: "impd",
    start: "2026-03-04T00:00",
    end: "2026-03-06T23:59",
    allDay: true,
    sourceKey: "ics:2",
  });
  const overnight = makeEvent({ id: "night", start: "2026-03-04T22:30", end: "2026-03-05T00:15" });

  it.each([
    ["a title-only edit keeps an imported 3-day span", imported, retitle, "2026-03-04T10:00", "2026-03-06T12:00"],
    [
      "a title-only edit keeps an imported all-day 3-day span",
      importedAllDay,
      retitle,
      "2026-03-04T00:00",
      "2026-03-06T23:59",
    ],
    [
      "an overnight event's end moved before midnight stays on its day",
      overnight,
      setEnd("23:30"),
      "2026-03-04T22:30",
      "2026-03-04T23:30",
    ],
    ["switching all day on gives one day", overnight, allDayOn, "2026-03-04T00:00", "2026-03-04T23:59"],
    [
      "an end before the start rolls to the next day, not past the old span",
      imported,
      setEnd("09:00"),
      "2026-03-04T10:00",
      "2026-03-05T09:00",
    ],
  ])("%s", async (_name, event, edit, start, end) => {
    open(event);
    edit();
    await saveAndClose();
    expect(stored(event.id)).toMatchObject({ start, end });
  });

  it("shows the duration by the new times once a time changed", () => {
    open(overnight);
    expect(document.body.textContent).toContain(uiText.duration(105));
    setEnd("23:30")();
    expect(document.body.textContent).toContain(uiText.duration(60));
  });

  it("refuses unreadable times with a message below the fields, after the first attempt", async () => {
    const broken = makeEvent({ id: "bad", start: "2026-03-04T25:00", end: "2026-03-04T26:00" });
    open(broken);
    expect(document.body.textContent).not.toContain(uiText.event.badTimes);
    click(button(uiText.event.save));
    await settle();
    expect(uiStore.getState().editor).not.toBeNull();
    expect($('[role="alert"]').textContent).toBe(uiText.event.badTimes);
    expect(stored("bad")).toEqual(broken);
  });
});

describe("the reminder choice", () => {
  const remindChoice = () => document.querySelector(`[aria-label="${uiText.event.remind}"]`);

  it("is offered for a timed event only, and a lead chosen before all day comes back with the times", async () => {
    const timed = makeEvent({ id: "t", start: "2026-03-04T10:00", end: "2026-03-04T11:00", remindMin: 30 });
    open(timed);
    expect(remindChoice()).not.toBeNull();
    allDayOn();
    expect(remindChoice()).toBeNull();
    allDayOn();
    expect(remindChoice()?.textContent).toContain(uiText.event.remindAt(30));
    await saveAndClose();
    expect(stored("t").remindMin).toBe(30);
  });

  it("is not offered for an all-day event", () => {
    open(makeEvent({ id: "d", start: "2026-03-04T00:00", end: "2026-03-04T23:59", allDay: true }));
    expect(remindChoice()).toBeNull();
  });
});

describe("the repeat interval's words", () => {
  // The interval's box stands between the words; they agree with its number.
  const words = () => {
    const stepper = document.querySelector<HTMLInputElement>('input[inputmode="numeric"]');
    const row = stepper?.closest("div.flex-wrap");
    const spans = [...(row?.querySelectorAll(":scope > span") ?? [])].map((s) => s.textContent);
    return `${spans[0]} ${stepper?.value} ${spans[1]}`;
  };

  it.each([
    ["daily", 1, "Каждый 1 день"],
    ["daily", 3, "Каждые 3 дня"],
    ["daily", 5, "Каждые 5 дней"],
    ["weekly", 1, "Каждую 1 неделю"],
    ["weekly", 2, "Каждые 2 недели"],
  ] as const)("%s every %i", (kind, interval, text) => {
    const recurrence = kind === "daily" ? { kind, interval } : { kind, interval, days: [3] };
    open(makeEvent({ id: "r", start: "2026-03-04T10:00", end: "2026-03-04T11:00", recurrence }));
    expect(words()).toBe(text);
  });
});
