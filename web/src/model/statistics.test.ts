import { describe, expect, it } from "vitest";
import { expandEvents } from "./expansion";
import type { Event, Occurrence } from "./records";
import {
  joinSummaries,
  matchesTagFilter,
  partsMinutes,
  periodBreakdown,
  scheduleProgress,
  summarizeOccurrences,
  summaryParts,
  tagCounts,
} from "./statistics";
import { at, makeEvent } from "./testEvents";
import { TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(TEST_ZONE);

let nextId = 0;
/** A one-off event on 2026-03-02 (a Monday) between two clock times. */
function slot(from: string, to: string, fields: Partial<Event> = {}): Event {
  return makeEvent({ id: `e${++nextId}`, start: `2026-03-02T${from}`, end: `2026-03-02T${to}`, ...fields });
}

function occurrencesOf(events: Event[]): Occurrence[] {
  return expandEvents(events, at("2026-01-01"), at("2027-01-01"));
}

describe("summarizeOccurrences", () => {
  it.each([
    [["09:00", "10:00"], ["09:30", "11:00"], 120],
    [["09:00", "10:00"], ["10:00", "11:00"], 120],
    [["09:00", "10:00"], ["10:30", "11:00"], 90],
    [["09:00", "12:00"], ["10:00", "11:00"], 180],
  ])("%j and %j book %i minutes", (a, b, minutes) => {
    expect(summarizeOccurrences(occurrencesOf([slot(a[0], a[1]), slot(b[0], b[1])])).minutes).toBe(minutes);
  });

  it("counts all-day occurrences and their done marks, but no minutes", () => {
    const allDay = slot("00:00", "23:59", { allDay: true, done: ["2026-03-02"] });
    const summary = summarizeOccurrences(occurrencesOf([allDay, slot("09:00", "09:45")]));
    expect(summary).toMatchObject({ count: 2, minutes: 45, done: 1 });
  });

  it("keeps the three most frequent tags, ties by tag", () => {
    const tagged = (tags: string[], days: number) =>
      makeEvent({
        id: `t${++nextId}`,
        tags,
        recurrence: { kind: "daily", interval: 1, until: `2026-03-0${1 + days}` },
      });
    const summary = summarizeOccurrences(
      occurrencesOf([tagged(["b", "a"], 3), tagged(["c"], 1), tagged(["d", "d"], 2)]),
    );
    expect(summary.tags).toEqual([
      ["a", 3],
      ["b", 3],
      ["d", 2],
    ]);
  });
});

describe("joinSummaries", () => {
  it("gives the summary of the runs taken together: a span across two runs counted once, tags and marks added up", () => {
    const all = occurrencesOf([
      slot("09:00", "11:00", { tags: ["a"], done: ["2026-03-02"] }),
      slot("10:00", "12:00", { tags: ["a", "b"] }),
      slot("11:30", "13:00", { tags: ["b"] }),
      slot("00:00", "23:59", { allDay: true, tags: ["c"] }),
      slot("15:00", "15:00"),
    ]);
    for (let cut = 0; cut <= all.length; cut++) {
      const parts = [summaryParts(all.slice(0, cut)), summaryParts(all.slice(cut))];
      expect(joinSummaries(parts), `cut at ${cut}`).toEqual(summarizeOccurrences(all));
    }
    // A run's own minutes: the timed 9:00 to 13:00, merged.
    expect(partsMinutes(summaryParts(all))).toBe(240);
  });
});

describe("periodBreakdown", () => {
  const now = at("2026-03-02T12:00");

  it("sums minutes by schedule and tag plainly, biggest first", () => {
    const occ = occurrencesOf([
      slot("09:00", "10:00", { scheduleId: "work", tags: ["x"] }),
      slot("09:00", "10:00", { scheduleId: "sport", tags: ["x", "y"] }),
      slot("11:00", "11:30", { scheduleId: "sport" }),
      slot("13:00", "14:00", { scheduleId: "home" }),
    ]);
    const b = periodBreakdown(occ, now, 1);
    expect(b.bySchedule).toEqual([
      { id: "sport", minutes: 90, count: 2 },
      { id: "work", minutes: 60, count: 1 },
      { id: "home", minutes: 60, count: 1 },
    ]);
    expect(b.byTag).toEqual([
      { tag: "x", minutes: 120, count: 2 },
      { tag: "y", minutes: 60, count: 1 },
    ]);
    expect(b.summary.minutes).toBe(150);
    expect([b.done, b.missed, b.upcoming]).toEqual([0, 3, 1]);
  });

  it.each([
    [1, [1, 2, 3, 4, 5, 6, 0]],
    [0, [0, 1, 2, 3, 4, 5, 6]],
    ["1" as unknown as number, [1, 2, 3, 4, 5, 6, 0]],
  ])("with week start %j lists the weekdays %j", (weekStart, order) => {
    const sunday = makeEvent({ start: "2026-03-01T10:00", end: "2026-03-01T10:20" });
    const b = periodBreakdown(occurrencesOf([sunday, slot("09:00", "10:30")]), now, weekStart);
    expect(b.byWeekday.map((w) => w.weekday)).toEqual(order);
    expect(b.byWeekday.find((w) => w.weekday === 0)?.minutes).toBe(20);
    expect(b.byWeekday.find((w) => w.weekday === 1)?.minutes).toBe(90);
  });

  it("gives all-day occurrences no minutes anywhere", () => {
    const b = periodBreakdown(occurrencesOf([slot("00:00", "23:59", { allDay: true, tags: ["t"] })]), now, 1);
    expect(b.bySchedule[0].minutes).toBe(0);
    expect(b.byTag[0]).toEqual({ tag: "t", minutes: 0, count: 1 });
    expect(b.byWeekday.every((w) => w.minutes === 0)).toBe(true);
  });
});

describe("occurrence states", () => {
  it.each([
    ["11:00", "missed"],
    ["11:01", "upcoming"],
  ])("an occurrence ending at %s is %s at 11:00", (end, state) => {
    const b = periodBreakdown(occurrencesOf([slot("10:00", end)]), at("2026-03-02T11:00"), 1);
    expect(b[state as "missed" | "upcoming"]).toBe(1);
  });

  it("counts done before anything else", () => {
    const b = periodBreakdown(
      occurrencesOf([slot("10:00", "11:00", { done: ["2026-03-02"] })]),
      at("2026-03-02T12:00"),
      1,
    );
    expect([b.done, b.missed]).toEqual([1, 0]);
  });
});

describe("scheduleProgress", () => {
  it("counts an open weekly series from its start to four weeks past today", () => {
    // Mondays from 2 March; today is Wednesday 25 March; the horizon is 22 April 00:00.
    const series = makeEvent({
      start: "2026-03-02T10:00",
      end: "2026-03-02T11:00",
      recurrence: { kind: "weekly", days: [1], interval: 1 },
      done: ["2026-03-02"],
    });
    expect(scheduleProgress([series], at("2026-03-25T12:00"))).toEqual({ total: 8, done: 1, missed: 3, upcoming: 4 });
  });

  it("counts every occurrence of a finished series", () => {
    const series = makeEvent({
      start: "2026-03-01T23:00",
      end: "2026-03-02T01:00",
      recurrence: { kind: "daily", interval: 1, until: "2026-03-10" },
    });
    expect(scheduleProgress([series], at("2026-06-01T12:00"))).toEqual({ total: 10, done: 0, missed: 10, upcoming: 0 });
  });

  it("counts a one-off that ended an hour ago as missed", () => {
    expect(scheduleProgress([slot("10:00", "11:00")], at("2026-03-02T12:00"))).toEqual({
      total: 1,
      done: 0,
      missed: 1,
      upcoming: 0,
    });
  });

  it("reaches a one-off far past the open series' horizon", () => {
    const open = makeEvent({
      id: "o",
      start: "2026-03-02T10:00",
      end: "2026-03-02T11:00",
      recurrence: { kind: "weekly", days: [1], interval: 1 },
    });
    const far = makeEvent({ id: "f", start: "2026-12-01T10:00", end: "2026-12-01T11:00" });
    // 40 Mondays from 2 March to 30 November, then the one-off.
    expect(scheduleProgress([open, far], at("2026-03-02T09:00")).total).toBe(41);
  });

  it.each<[string, Event[]]>([
    ["no events", []],
    ["only unreadable events", [makeEvent({ start: "soon", end: "later" })]],
  ])("is all zero for %s", (_, events) => {
    expect(scheduleProgress(events, at("2026-03-02T12:00"))).toEqual({ total: 0, done: 0, missed: 0, upcoming: 0 });
  });

  it("skips an unreadable event and counts the rest", () => {
    const broken = makeEvent({ id: "b", start: "2026-02-31T10:00", recurrence: { kind: "daily", interval: 1 } });
    expect(scheduleProgress([broken, slot("10:00", "11:00")], at("2026-03-02T12:00")).total).toBe(1);
  });
});

describe("tagCounts and matchesTagFilter", () => {
  it("counts events, not occurrences, most used first", () => {
    const events = [
      makeEvent({ tags: ["y", "x"], recurrence: { kind: "daily", interval: 1 } }),
      makeEvent({ tags: ["y"] }),
      makeEvent({ tags: [] }),
    ];
    expect(tagCounts(events)).toEqual([
      ["y", 2],
      ["x", 1],
    ]);
  });

  it.each<[string[], string[], boolean]>([
    [[], [], true],
    [[], ["a"], true],
    [["a"], [], false],
    [["a"], ["b"], false],
    [["a", "c"], ["b", "c"], true],
  ])("filter %j on tags %j is %s", (filter, tags, result) => {
    expect(matchesTagFilter(makeEvent({ tags }), filter)).toBe(result);
  });
});
