import { beforeAll, describe, expect, it, vi } from "vitest";
import * as expansion from "../../model/expansion";
import type { Event, Link, Note, Template } from "../../model/records";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { buildPaletteItems, type PaletteData, type PaletteItem } from "./paletteModel";

vi.mock("../../model/expansion", async (original) => {
  const real = await original<typeof import("../../model/expansion")>();
  return { ...real, nextOccurrence: vi.fn(real.nextOccurrence) };
});

beforeAll(() => requireTimeZone(TEST_ZONE));

/** Wednesday 4 March 2026, 10:15 in Moscow. */
const NOW = at("2026-03-04T10:15");

function data(fields: Partial<PaletteData> = {}): PaletteData {
  return { events: [], schedules: [], links: [], notes: [], timeFormat: "24", templates: [], ...fields };
}

const build = (query: string, d: PaletteData = data()) => buildPaletteItems(query, d, { now: NOW });
const ids = (items: readonly PaletteItem[]) => items.map((i) => i.id);
const template = (id: string, name: string): Template => ({
  id,
  name,
  title: name,
  durationMin: 60,
  scheduleId: null,
  location: "",
  url: "",
  tags: [],
  note: "",
  remindMin: null,
});

describe("the palette's commands", () => {
  it.each(["", "   "])("a blank query %j lists the first six commands only", (q) => {
    const items = build(q, data({ events: [makeEvent({ title: "x" })], templates: [template("t", "T")] }));
    expect(ids(items)).toEqual(["new", "home", "today", "week", "month", "links"]);
    expect(new Set(items.map((i) => i.group))).toEqual(new Set(["actions"]));
  });

  it.each([
    ["week", ["copyweek"]],
    ["ШАБЛОН", ["tpl:a", "tpl:b"]],
    ["dark", ["theme"]],
    ["json", ["backup"]],
    ["excel", ["paste"]],
    ["tiptap", ["notes"]],
    ["перейти: н", ["week", "settings"]],
  ])("%j finds %j by label or keywords, in table order", (q, expected) => {
    expect(ids(build(q, data({ templates: [template("a", "Зал"), template("b", "Бег")] })))).toEqual(expected);
  });
});

describe("events in the palette", () => {
  const listed = [
    makeEvent({ id: "future", title: "Лекция будущая", start: "2026-03-10T09:00", end: "2026-03-10T10:00" }),
    makeEvent({ id: "old", title: "Лекция давняя", start: "2026-01-05T09:00", end: "2026-01-05T10:00" }),
    makeEvent({
      id: "now",
      title: "Идёт",
      location: "Аудитория лекций",
      start: "2026-03-04T10:00",
      end: "2026-03-04T11:00",
    }),
    makeEvent({
      id: "ended",
      title: "Серия",
      tags: ["лекция"],
      start: "2025-11-01T12:00",
      end: "2025-11-01T13:00",
      recurrence: { kind: "daily", interval: 1, until: "2025-12-01" },
    }),
    makeEvent({
      id: "weekly",
      title: "По пятницам",
      note: "лекция",
      start: "2026-02-06T18:00",
      end: "2026-02-06T19:00",
      recurrence: { kind: "weekly", days: [5], interval: 1 },
    }),
    makeEvent({ id: "other", title: "Не то" }),
  ];

  it("lists the ones with a next occurrence by it, then the past ones oldest first with the past marker", () => {
    const items = build("лекци", data({ events: listed }));
    expect(items.map((i) => [i.id, i.hint, i.hintSubtle])).toEqual([
      ["ev:now", "4 мар., ср · 10:00", false],
      ["ev:weekly", "6 мар., пт · 18:00", false],
      ["ev:future", "10 мар., вт · 09:00", false],
      ["ev:ended", "1 нояб., сб · 12:00 · прошло", true],
      ["ev:old", "5 янв., пн · 09:00 · прошло", true],
    ]);
    const now = items[0].command;
    expect(now.kind === "event" && [now.date, now.cursor.getTime()]).toEqual([
      "2026-03-04",
      at("2026-03-04T10:00").getTime(),
    ]);
    const past = items[4].command;
    expect(past.kind === "event" && past.date).toBeNull();
  });

  it("shows 30 of many matches and expands next occurrences only for about those", () => {
    const many: Event[] = Array.from({ length: 600 }, (_, i) =>
      makeEvent({
        id: `e${i}`,
        title: `a${i}`,
        start: `2026-0${4 + (i % 5)}-1${i % 10}T10:00`,
        end: `2026-0${4 + (i % 5)}-1${i % 10}T11:00`,
      }),
    );
    const past: Event[] = Array.from({ length: 400 }, (_, i) =>
      makeEvent({ id: `p${i}`, title: `a past ${i}`, start: "2025-01-01T10:00", end: "2025-01-01T11:00" }),
    );
    const spy = vi.mocked(expansion.nextOccurrence);
    spy.mockClear();
    const items = build("a", data({ events: [...past, ...many] }));
    expect(items.filter((i) => i.group === "events")).toHaveLength(30);
    expect(items.find((i) => i.id.startsWith("ev:p"))).toBeUndefined();
    expect(items.filter((i) => i.group === "events").map((i) => i.hint)[0]).toBe("10 апр., пт · 10:00");
    expect(spy.mock.calls.length).toBeLessThanOrEqual(60);
  });

  it("colours an event by its schedule, grey when the schedule is gone", () => {
    const schedule = { id: "s1", name: "S", color: "#3E63DD", icon: "", visible: false, position: 0, createdAt: "" };
    const items = build(
      "лекция",
      data({ schedules: [schedule], events: [listed[0], { ...listed[1], scheduleId: "gone" }] }),
    );
    expect(items.map((i) => i.color)).toEqual(["#3E63DD", "#7a7a7a"]);
  });
});

describe("links, notes and summaries in the palette", () => {
  const note = (id: string, title: string, text: string): Note => ({
    id,
    title,
    scheduleId: null,
    content: JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] }),
    createdAt: "",
    updatedAt: "",
  });

  it("finds links by title or address with the host as hint, and notes by their text", () => {
    const links: Link[] = [
      { id: "l1", title: "Портал", url: "https://www.lms.example/курс", scheduleId: null, position: 0, createdAt: "" },
      { id: "l2", title: "Чат", url: "t.me/group", scheduleId: null, position: 1, createdAt: "" },
    ];
    const notes = [note("n1", "", "про курс и не только"), note("n2", "Курс", ""), note("n3", "Другое", "ничего")];
    const items = build("курс", data({ links, notes }));
    expect(items.map((i) => [i.id, i.label, i.hint])).toEqual([
      ["ln:l1", "Портал", "lms.example"],
      ["nt:n1", "Без названия", undefined],
      ["nt:n2", "Курс", undefined],
    ]);
  });

  it("caps links at 10 and notes at 8", () => {
    const links: Link[] = Array.from({ length: 12 }, (_, i) => ({
      id: `l${i}`,
      title: `zz ${i}`,
      url: "",
      scheduleId: null,
      position: i,
      createdAt: "",
    }));
    const notes = Array.from({ length: 12 }, (_, i) => note(`n${i}`, `zz ${i}`, ""));
    const items = build("zz", data({ links, notes }));
    expect([items.filter((i) => i.group === "links").length, items.filter((i) => i.group === "notes").length]).toEqual([
      10, 8,
    ]);
  });

  it("lists summaries newest first, with white space runs as single spaces and the text cut at 80 characters", () => {
    const long = "Итог:\n\n  " + "а".repeat(100);
    const event = makeEvent({
      id: "e1",
      title: "Лекция",
      summaries: { "2026-03-02": long, "e1:2026-03-03": "короткий итог", "2026-02-01": "без слова" },
    });
    const items = build("итог", data({ events: [event] }));
    expect(items.map((i) => [i.id, i.label, i.hint])).toEqual([
      ["sm:e1:2026-03-03", "Лекция — короткий итог", "3 мар."],
      ["sm:e1:2026-03-02", `Лекция — Итог: ${"а".repeat(74)}`, "2 мар."],
    ]);
    const first = items[0].command;
    expect(first.kind === "summary" && first.cursor?.getDate()).toBe(3);
  });
});

describe("typing on in the palette", () => {
  it("lists for each query what a search of the whole list gives, however the query grew or shrank", () => {
    const titles = ["лекция 1", "лекция 2", "семинар", "лемма", "Лекарство", "практика", "ле", "лекции"];
    const events = titles.map((title, i) =>
      makeEvent({
        id: `e${i}`,
        title,
        location: i === 2 ? "ауд. лек" : "",
        start: "2026-03-05T10:00",
        end: "2026-03-05T11:00",
      }),
    );
    const d = data({ events });
    const queries = [
      "лекция 2",
      "лекция",
      "л",
      "ле",
      "лек",
      "лекц",
      "лекци",
      "лекция",
      "лек",
      "ле",
      "ем",
      "лемма",
      "е",
      "ек",
      "x",
      "",
      "екци",
    ];
    // First through a copy of the list each, which has nothing remembered; then typed in turn.
    const whole = queries.map((q) => [q, ids(build(q, data({ events: [...events] })))]);
    expect(queries.map((q) => [q, ids(build(q, d))])).toEqual(whole);
    expect(ids(build("лек", d)).filter((id) => id.startsWith("ev:"))).toEqual([
      "ev:e0",
      "ev:e1",
      "ev:e2",
      "ev:e4",
      "ev:e7",
    ]);
  });

  it("searches a changed list afresh", () => {
    const first = [makeEvent({ id: "a", title: "лекция" })];
    expect(ids(build("лек", data({ events: first }))).filter((id) => id.startsWith("ev:"))).toEqual(["ev:a"]);
    const second = [...first, makeEvent({ id: "b", title: "лекции" })];
    expect(ids(build("лекц", data({ events: second }))).filter((id) => id.startsWith("ev:"))).toEqual(["ev:a", "ev:b"]);
  });
});
