import { describe, expect, it } from "vitest";
import { ruText } from "../i18n/ru";
import { expandEvents } from "../model/expansion";
import type { Event } from "../model/records";
import { at, makeEvent } from "../model/testEvents";
import { digestNotice, dueReminders, maxReminderLead, reminderLead, reminderNotice } from "./reminderRules";

const occurrencesOf = (events: Event[]) => expandEvents(events, at("2026-03-02"), at("2026-03-03"));
const ms = (text: string) => at(text).getTime();
const plus = (text: string, s: number) => ms(text) + s * 1000;

describe("the lead of an event", () => {
  it.each([
    [null, 10, 10],
    [0, 10, 0],
    [30, 0, 30],
    [5, 60, 5],
  ])("remindMin %s with the setting %s gives %s", (remindMin, setting, lead) => {
    expect(reminderLead(makeEvent({ remindMin }), setting)).toBe(lead);
  });

  it("is at most the largest of the setting and every own lead", () => {
    const events = [makeEvent({ remindMin: null }), makeEvent({ remindMin: 30 }), makeEvent({ remindMin: 0 })];
    expect(maxReminderLead(events, 10)).toBe(30);
    expect(maxReminderLead([makeEvent({ remindMin: null })], 0)).toBe(0);
    expect(maxReminderLead([], 15)).toBe(15);
  });
});

describe("the due rule", () => {
  const event = makeEvent({ id: "a", start: "2026-03-02T10:00", end: "2026-03-02T11:00" });
  const cases: { name: string; event: Partial<Event>; setting: number; now: number; due: boolean }[] = [
    { name: "window opens at start − lead, inclusive", event: {}, setting: 10, now: ms("2026-03-02T09:50"), due: true },
    { name: "a millisecond earlier", event: {}, setting: 10, now: ms("2026-03-02T09:50") - 1, due: false },
    { name: "just before the start", event: {}, setting: 10, now: plus("2026-03-02T09:59", 59.999), due: true },
    { name: "closes at the start, exclusive", event: {}, setting: 10, now: ms("2026-03-02T10:00"), due: false },
    { name: "already running", event: {}, setting: 10, now: ms("2026-03-02T10:30"), due: false },
    { name: "0 turns one event off", event: { remindMin: 0 }, setting: 10, now: ms("2026-03-02T09:55"), due: false },
    {
      name: "own lead with the setting off",
      event: { remindMin: 30 },
      setting: 0,
      now: ms("2026-03-02T09:31"),
      due: true,
    },
    {
      name: "own lead shorter than the setting",
      event: { remindMin: 5 },
      setting: 60,
      now: ms("2026-03-02T09:50"),
      due: false,
    },
    { name: "setting off", event: {}, setting: 0, now: ms("2026-03-02T09:59"), due: false },
    {
      name: "all-day never",
      event: { allDay: true, start: "2026-03-02T00:00", end: "2026-03-03T00:00" },
      setting: 60,
      now: ms("2026-03-01T23:30"),
      due: false,
    },
  ];
  it.each(cases)("$name", ({ event: fields, setting, now, due }) => {
    const list = expandEvents([{ ...event, ...fields }], at("2026-03-01"), at("2026-03-03"));
    expect(dueReminders(list, now, setting, new Set()).length).toBe(due ? 1 : 0);
  });

  it("skips what was reminded and keeps the order given", () => {
    const list = occurrencesOf([
      makeEvent({ id: "b", title: "B", start: "2026-03-02T10:05", end: "2026-03-02T11:00" }),
      event,
      makeEvent({ id: "c", title: "C", start: "2026-03-02T10:02", end: "2026-03-02T11:00" }),
    ]);
    const due = dueReminders(list, ms("2026-03-02T09:57"), 10, new Set(["c:2026-03-02"]));
    expect(due.map((o) => o.key)).toEqual(["a:2026-03-02", "b:2026-03-02"]);
  });
});

describe("a reminder's texts", () => {
  const schedule = { id: "s1", name: "Учёба", color: "#a5e8f5", icon: "📚", visible: true, position: 0, createdAt: "" };
  const lecture = makeEvent({
    id: "a",
    title: "Лекция",
    location: "Ауд. 5",
    note: "\n  Взять конспект\nи ручку\n",
    start: "2026-03-02T10:00",
    end: "2026-03-02T11:30",
  });

  it("says the minutes left, with the place in the main body only", () => {
    const [o] = occurrencesOf([lecture]);
    const n = reminderNotice(o, schedule, plus("2026-03-02T09:55", 20), "24", ruText.notify);
    expect(n).toMatchObject({
      title: "Лекция",
      body: "Через 5 мин, в 10:00 · Ауд. 5",
      eventId: "a",
      date: "2026-03-02",
      labels: { done: "Пройдено", snooze: "Через 5 минут", undo: "Отменить", marked: "Отмечено пройденным" },
      extras: {
        color: "#a5e8f5",
        icon: "📚",
        details: ["Учёба · 10:00–11:30", "Ауд. 5", "Взять конспект"],
        toastBody: "Через 5 мин, в 10:00",
        toastLabels: { done: "Пройдено", snooze: "Через 5 мин" },
      },
    });
  });

  it("says it has started when less than half a minute is left, and drops empty details", () => {
    const [o] = occurrencesOf([{ ...lecture, location: "", note: "  " }]);
    const n = reminderNotice(o, undefined, plus("2026-03-02T09:59", 50), "12", ruText.notify);
    expect(n.body).toBe("Уже идёт — с 10:00 AM");
    expect(n.extras.details).toEqual(["10:00–11:30 AM"]);
    expect(n.extras.color).toBeUndefined();
  });
});

describe("the digest", () => {
  const day = [
    makeEvent({ id: "h", title: "Праздник", allDay: true, start: "2026-03-02T00:00", end: "2026-03-03T00:00" }),
    makeEvent({ id: "a", title: "Зарядка", start: "2026-03-02T07:00", end: "2026-03-02T07:30" }),
    makeEvent({ id: "b", title: "Лекция", start: "2026-03-02T10:00", end: "2026-03-02T11:30" }),
  ];

  it("names the first timed occurrence that has not ended", () => {
    const notice = digestNotice(occurrencesOf(day), ms("2026-03-02T07:40"), "24", ruText);
    expect(notice).toEqual({ title: "План на сегодня", body: "3 события · 2 ч\nДальше: 10:00 — Лекция" });
  });

  it("is the summary alone for a day of all-day events, and nothing for an empty day", () => {
    expect(digestNotice(occurrencesOf([day[0]]), ms("2026-03-02T07:00"), "24", ruText)?.body).toBe("1 событие");
    expect(digestNotice([], ms("2026-03-02T07:00"), "24", ruText)).toBeNull();
  });
});
