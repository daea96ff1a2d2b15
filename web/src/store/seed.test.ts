import { describe, expect, it } from "vitest";
import { expandEvent } from "../model/expansion";
import { at } from "../model/testEvents";
import { buildSeedData, seedTexts } from "./seed";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("buildSeedData", () => {
  // A Wednesday: the Monday of its week is 2026-03-02.
  const sample = buildSeedData(at("2026-03-04T10:40"), "ru");
  const byTitle = new Map(sample.events.map((e) => [e.title, e]));
  const t = seedTexts.ru;

  it("makes one schedule, thirteen events and three links", () => {
    expect(sample.schedules).toHaveLength(1);
    expect(sample.schedules[0]).toMatchObject({
      name: "Обучение",
      color: "#8E4EC6",
      icon: "🎓",
      visible: true,
      position: 0,
    });
    expect(sample.events).toHaveLength(13);
    expect(sample.links).toHaveLength(3);
  });

  it.each([
    [t.standup, "2026-03-02T09:30", "2026-03-02T09:45", { kind: "weekly", days: [1, 2, 3, 4, 5], interval: 1 }],
    [
      t.course,
      "2026-03-02T11:00",
      "2026-03-02T12:30",
      { kind: "weekly", days: [1, 3], interval: 1, until: "2026-03-29" },
    ],
    [t.mentor, "2026-03-02T16:00", "2026-03-02T16:45", { kind: "weekly", days: [5], interval: 1 }],
    [t.team, "2026-03-02T14:00", "2026-03-02T15:00", { kind: "none" }],
    [t.crm, "2026-03-03T13:00", "2026-03-03T15:00", { kind: "none" }],
    [t.cases, "2026-03-05T15:00", "2026-03-05T16:30", { kind: "none" }],
    [t.webinar, "2026-03-06T12:00", "2026-03-06T13:00", { kind: "none" }],
    [t.practicum, "2026-03-04T10:30", "2026-03-04T12:00", { kind: "none" }],
    [t.test, "2026-03-04T12:30", "2026-03-04T13:10", { kind: "none" }],
    [t.tour, "2026-03-09T10:00", "2026-03-09T11:00", { kind: "none" }],
    [t.negotiation, "2026-03-10T14:00", "2026-03-10T17:00", { kind: "none" }],
    [t.final, "2026-03-13T11:00", "2026-03-13T13:00", { kind: "none" }],
    [t.selfStudy, "2026-03-11T00:00", "2026-03-11T23:59", { kind: "none" }],
  ])("%s runs %s to %s", (title, start, end, recurrence) => {
    const e = byTitle.get(title);
    expect(e).toMatchObject({ start, end, recurrence, allDay: title === t.selfStudy });
  });

  it("fills places, notes, tags and addresses as the sample lists them", () => {
    expect(byTitle.get(t.standup)).toMatchObject({ tags: ["созвон"], url: expect.stringMatching(/^https:\/\//) });
    expect(byTitle.get(t.standup)!.location).not.toBe("");
    expect(byTitle.get(t.course)).toMatchObject({ location: t.courseLoc, note: t.courseNote, tags: ["курс"] });
    expect(byTitle.get(t.crm)).toMatchObject({ location: t.classroom2, tags: ["тренинг"] });
    expect(byTitle.get(t.webinar)!.url).toMatch(/^https:\/\/.+\/webinar$/);
    expect(byTitle.get(t.final)).toMatchObject({ location: t.finalLoc, note: t.finalNote, tags: ["важно"] });
    expect(byTitle.get(t.team)).toMatchObject({ note: "", url: "", tags: [], exceptions: [], done: [], summaries: {} });
    expect(sample.links.map((l) => [l.title, l.position])).toEqual([
      [t.lms, 0],
      [t.wiki, 1],
      [t.chat, 2],
    ]);
    expect(sample.links[0].url).toMatch(/\/lms$/);
    expect(sample.links[1].url).toMatch(/\/wiki$/);
  });

  it("stamps everything with one time and fresh ids, tied to the schedule", () => {
    const stamps = new Set([
      sample.schedules[0].createdAt,
      ...sample.events.flatMap((e) => [e.createdAt, e.updatedAt]),
      ...sample.links.map((l) => l.createdAt),
    ]);
    expect(stamps.size).toBe(1);
    const ids = [sample.schedules[0].id, ...sample.events.map((e) => e.id), ...sample.links.map((l) => l.id)];
    expect(new Set(ids).size).toBe(17);
    for (const id of ids) expect(id).toMatch(UUID);
    const sid = sample.schedules[0].id;
    expect(sample.events.every((e) => e.scheduleId === sid && e.remindMin === null && e.sourceKey === null)).toBe(true);
    expect(sample.links.every((l) => l.scheduleId === sid)).toBe(true);
  });

  it("gives the mentor series its first occurrence on that week's Friday", () => {
    const dates = expandEvent(byTitle.get(t.mentor)!, at("2026-03-02"), at("2026-03-16")).map((o) => o.date);
    expect(dates).toEqual(["2026-03-06", "2026-03-13"]);
  });

  it.each([
    // now, monday of its week, slot, slot2
    ["2026-03-08T23:10", "2026-03-02", "2026-03-08T23:00", "2026-03-09T01:00"],
    ["2026-03-02T00:05", "2026-03-02", "2026-03-02T00:00", "2026-03-02T02:00"],
    ["2026-03-02T09:30", "2026-03-02", "2026-03-02T09:30", "2026-03-02T11:30"],
    ["2026-03-01T12:29", "2026-02-23", "2026-03-01T12:00", "2026-03-01T14:00"],
  ])("at %s lays the week out from %s with the slots %s and %s", (now, monday, slot, slot2) => {
    const s = buildSeedData(at(now), "ru");
    const start = (title: string) => s.events.find((e) => e.title === title)!.start;
    expect(start(t.team)).toBe(`${monday}T14:00`);
    expect(start(t.practicum)).toBe(slot);
    expect(start(t.test)).toBe(slot2);
  });

  it("writes the English texts for an English page", () => {
    const en = buildSeedData(at("2026-03-04T10:40"), "en");
    expect(en.schedules[0].name).toBe("Onboarding");
    expect(en.events.map((e) => e.title)).toContain("Morning team stand-up");
    expect(en.links.map((l) => l.title)).toEqual(["Learning portal (LMS)", "Knowledge base", "Group chat"]);
    expect(Object.keys(seedTexts.en)).toEqual(Object.keys(seedTexts.ru));
  });
});
