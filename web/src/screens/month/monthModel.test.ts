// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { formatDateTime } from "../../model/dates";
import { expandEvent, expandEvents } from "../../model/expansion";
import type { Event } from "../../model/records";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { cellChips, dayOfElement, dropRange, keepUnchangedLists, MAX_CHIPS, monthDayLists } from "./monthModel";

requireTimeZone(TEST_ZONE);

const expand = (events: Event[]) => expandEvents(events, at("2026-02-23"), at("2026-04-06"));
const expandEach = (events: Event[]) => events.map((e) => expandEvent(e, at("2026-02-23"), at("2026-04-06")));
const ids = (lists: Map<string, { event: Event }[]>, day: string) => (lists.get(day) ?? []).map((o) => o.event.id);

describe("monthDayLists", () => {
  const lists = monthDayLists(
    expandEach([
      makeEvent({ id: "late", title: "B", start: "2026-03-04T22:00", end: "2026-03-05T01:00" }),
      makeEvent({ id: "allDay5", title: "Y", start: "2026-03-05T00:00", end: "2026-03-05T23:59", allDay: true }),
      makeEvent({ id: "toMidnight", title: "C", start: "2026-03-06T22:00", end: "2026-03-07T00:00" }),
      makeEvent({ id: "zero", title: "D", start: "2026-03-08T00:00", end: "2026-03-08T00:00" }),
      makeEvent({ id: "eight", title: "A", start: "2026-03-10T08:00", end: "2026-03-10T09:00" }),
      makeEvent({ id: "allDay", title: "Z", start: "2026-03-10T00:00", end: "2026-03-10T23:59", allDay: true }),
      makeEvent({ id: "long", title: "L", start: "2026-03-12T00:00", end: "2026-03-14T23:59", allDay: true }),
      makeEvent({ id: "tieB", title: "Tb", start: "2026-03-16T09:00", end: "2026-03-16T10:00" }),
      makeEvent({ id: "tieA", title: "Ta", start: "2026-03-16T09:00", end: "2026-03-16T09:30" }),
      makeEvent({ id: "sameB", title: "S", start: "2026-03-17T09:00", end: "2026-03-17T10:00" }),
      makeEvent({ id: "sameA", title: "S", start: "2026-03-17T09:00", end: "2026-03-17T09:30" }),
    ]),
  );
  it.each([
    ["an overnight event is on both days", "2026-03-04", ["late"]],
    ["…and on the next, after an all-day one that starts later", "2026-03-05", ["allDay5", "late"]],
    ["an end at midnight stays on the first day", "2026-03-06", ["toMidnight"]],
    ["…and is not on the day that begins then", "2026-03-07", []],
    ["a zero-length event is on its own day", "2026-03-08", ["zero"]],
    ["the all-day chip comes first", "2026-03-10", ["allDay", "eight"]],
    ["a multi-day event is on its middle day", "2026-03-13", ["long"]],
    ["…and its last", "2026-03-14", ["long"]],
    ["equal starts keep the expansion order (by title)", "2026-03-16", ["tieA", "tieB"]],
    ["…and equal titles the events' order", "2026-03-17", ["sameB", "sameA"]],
  ])("%s", (_name, day, expected) => {
    expect(ids(lists, day)).toEqual(expected);
  });

  it("stops after 42 days of a very long occurrence", () => {
    const long = monthDayLists(
      expandEach([makeEvent({ id: "x", start: "2026-02-23T10:00", end: "2026-06-01T10:00" })]),
    );
    expect(long.size).toBe(42);
  });

  it("begins each day with the first three of the merged expansion's order, all-day first, and holds all the others", () => {
    // Few starts and titles, so that most entries tie on both.
    const events = Array.from({ length: 60 }, (_, i) =>
      makeEvent({
        id: `e${i}`,
        title: ["B", "a", "A", "b"][i % 4],
        start: `2026-03-${String(1 + (i % 5)).padStart(2, "0")}T${i % 3 === 0 ? "09" : "10"}:00`,
        end: `2026-03-${String(1 + (i % 5)).padStart(2, "0")}T${i % 7 === 0 ? "23:59" : "11:00"}`,
        allDay: i % 11 === 0,
        recurrence: i % 2 === 0 ? { kind: "daily", interval: 3 } : { kind: "none" },
      }),
    );
    const merged = expand(events);
    const byDays = monthDayLists(expandEach(events));
    for (const [day, list] of byDays) {
      const keys = new Set(list.map((o) => o.key));
      const touching = merged.filter((o) => keys.has(o.key));
      const expected = [...touching.filter((o) => o.event.allDay), ...touching.filter((o) => !o.event.allDay)];
      // Off their first day, earlier starts come first.
      expected.sort((a, b) => Number(b.event.allDay) - Number(a.event.allDay) || a.start.getTime() - b.start.getTime());
      const keysOf = (l: { key: string }[]) => l.map((o) => o.key);
      expect(keysOf(list.slice(0, MAX_CHIPS)), day).toEqual(keysOf(expected.slice(0, MAX_CHIPS)));
      expect(keysOf(list).sort(), day).toEqual(keysOf(expected).sort());
    }
    expect(byDays.size).toBeGreaterThan(20);
    expect([...byDays.values()].filter((l) => l.length > MAX_CHIPS + 3).length).toBeGreaterThan(10);
  });
});

describe("keepUnchangedLists", () => {
  it("hands back the previous list of a day whose occurrences are the same objects, and the new one otherwise", () => {
    const [a, b, c] = expand([
      makeEvent({ id: "a", start: "2026-03-04T10:00", end: "2026-03-04T11:00" }),
      makeEvent({ id: "b", start: "2026-03-05T10:00", end: "2026-03-05T11:00" }),
      makeEvent({ id: "c", start: "2026-03-05T12:00", end: "2026-03-05T13:00" }),
    ]);
    const previous = new Map([
      ["2026-03-04", [a]],
      ["2026-03-05", [b, c]],
      ["2026-03-06", [c]],
    ]);
    const same = [a];
    const reordered = [c, b];
    const shorter = [b];
    const kept = keepUnchangedLists(
      previous,
      new Map([
        ["2026-03-04", same],
        ["2026-03-05", reordered],
        ["2026-03-06", shorter],
      ]),
    );
    expect(kept.get("2026-03-04")).toBe(previous.get("2026-03-04"));
    expect(kept.get("2026-03-05")).toBe(reordered);
    expect(kept.get("2026-03-06")).toBe(shorter);
    // An equal copy of an occurrence is not the same one: its record may have changed.
    const copy = { ...a };
    expect(keepUnchangedLists(previous, new Map([["2026-03-04", [copy]]])).get("2026-03-04")?.[0]).toBe(copy);
  });
});

describe("cellChips", () => {
  const list = (n: number) => expand(Array.from({ length: n }, (_, i) => makeEvent({ id: `e${i}`, title: `T${i}` })));
  it.each([
    [0, 0, 0],
    [2, 2, 0],
    [3, 3, 0],
    [4, 2, 2],
    [9, 2, 7],
  ])("%d occurrences: %d chips and %d more", (n, chips, more) => {
    const r = cellChips(list(n));
    expect([r.chips.length, r.more]).toEqual([chips, more]);
  });
});

describe("dropRange", () => {
  const [overnight] = expand([makeEvent({ start: "2026-03-04T22:00", end: "2026-03-05T01:00" })]);
  const range = (day: string | null) => {
    const r = dropRange(overnight, day);
    return r && `${formatDateTime(r.start)}/${formatDateTime(r.end)}`;
  };
  it.each([
    ["its own day changes nothing", "2026-03-04", null],
    ["outside the grid changes nothing", null, null],
    ["an unreadable day changes nothing", "soon", null],
    ["a later day keeps the times", "2026-03-11", "2026-03-11T22:00/2026-03-12T01:00"],
    ["grabbed on its second day, dropped on a day, it starts there", "2026-03-05", "2026-03-05T22:00/2026-03-06T01:00"],
    ["an earlier day across a month", "2026-02-27", "2026-02-27T22:00/2026-02-28T01:00"],
  ])("%s", (_name, day, expected) => {
    expect(range(day)).toBe(expected);
  });
});

describe("dayOfElement", () => {
  it("finds the nearest enclosing cell", () => {
    document.body.innerHTML = `<div data-day="2026-03-04"><span><b id="inner">x</b></span></div><i id="out">y</i>`;
    expect(dayOfElement(document.getElementById("inner"))).toBe("2026-03-04");
    expect(dayOfElement(document.getElementById("out"))).toBe(null);
    expect(dayOfElement(null)).toBe(null);
  });
});
