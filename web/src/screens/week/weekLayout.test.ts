import { describe, expect, it } from "vitest";
import { expandEvents } from "../../model/expansion";
import type { Event } from "../../model/records";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { allDayOnDay, clipToHours, daySegments, layoutColumns, segmentId, shownDays, type Segment } from "./weekLayout";

requireTimeZone(TEST_ZONE);

// The week of Monday 2 March 2026.
const MONDAY = at("2026-03-02");
const week = (hideWeekends = false) => shownDays(MONDAY, hideWeekends);
const occurrencesOf = (events: Event[]) => expandEvents(events, MONDAY, at("2026-03-09"));

/** One-off events from "yyyy-MM-ddTHH:mm/yyyy-MM-ddTHH:mm", named A, B, C… */
function events(...spans: string[]): Event[] {
  return spans.map((span, i) => {
    const [start, end] = span.split("/");
    const name = String.fromCharCode(65 + i);
    return makeEvent({ id: name, title: name, start, end });
  });
}

const shownSegments = (segments: Segment[]) =>
  segments.map((s) => `${s.occ.event.id} d${s.day} ${s.startMin}-${s.endMin}`);

describe("shownDays", () => {
  it("lists seven days, or five without the weekend, each with its column", () => {
    expect(week().map((d) => `${d.index}:${d.text}`)).toEqual([
      "0:2026-03-02",
      "1:2026-03-03",
      "2:2026-03-04",
      "3:2026-03-05",
      "4:2026-03-06",
      "5:2026-03-07",
      "6:2026-03-08",
    ]);
    expect(week(true).map((d) => `${d.index}:${d.text}`)).toEqual([
      "0:2026-03-02",
      "1:2026-03-03",
      "2:2026-03-04",
      "3:2026-03-05",
      "4:2026-03-06",
    ]);
  });
});

describe("daySegments", () => {
  const cases: Array<[name: string, spans: string[], hide: boolean, segments: string[]]> = [
    [
      "an overnight event gives a piece on each day",
      ["2026-03-03T22:00/2026-03-04T02:00"],
      false,
      ["A d1 1320-1440", "A d2 0-120"],
    ],
    [
      "a zero-length occurrence shows once, on its own day",
      ["2026-03-04T14:00/2026-03-04T14:00"],
      false,
      ["A d2 840-840"],
    ],
    [
      "a zero-length occurrence at midnight belongs to the day it starts",
      ["2026-03-04T00:00/2026-03-04T00:00"],
      false,
      ["A d2 0-0"],
    ],
    [
      "an end at midnight leaves nothing on the next day",
      ["2026-03-04T22:00/2026-03-05T00:00"],
      false,
      ["A d2 1320-1440"],
    ],
    [
      "a Saturday is not drawn with weekends hidden",
      ["2026-03-07T10:00/2026-03-07T11:00", "2026-03-06T10:00/2026-03-06T11:00"],
      true,
      ["B d4 600-660"],
    ],
    [
      "an event spanning the hidden weekend shows on Friday and Monday only",
      ["2026-03-06T20:00/2026-03-09T01:00"],
      true,
      ["A d4 1200-1440"],
    ],
  ];
  it.each(cases)("%s", (_name, spans, hide, expected) => {
    expect(shownSegments(daySegments(occurrencesOf(events(...spans)), week(hide)))).toEqual(expected);
  });

  it("leaves all-day occurrences to the all-day row", () => {
    const allDay = makeEvent({ id: "A", start: "2026-03-04T00:00", end: "2026-03-04T23:59", allDay: true });
    expect(daySegments(occurrencesOf([allDay]), week())).toEqual([]);
  });
});

describe("clipToHours", () => {
  // Visible hours 08:00 to 20:00, all on Wednesday.
  const spans = [
    "2026-03-04T06:00/2026-03-04T07:00",
    "2026-03-04T07:00/2026-03-04T09:00",
    "2026-03-04T20:00/2026-03-04T21:00",
    "2026-03-04T19:30/2026-03-04T21:00",
    "2026-03-04T07:00/2026-03-04T08:00",
  ];
  it("counts what lies outside and shifts the rest to the start hour", () => {
    const clipped = clipToHours(daySegments(occurrencesOf(events(...spans)), week()), 7, 8, 20);
    expect(shownSegments(clipped.visible)).toEqual(["B d2 0-60", "D d2 690-720"]);
    expect(clipped.hidden[2]).toEqual({ before: 2, after: 1 });
    expect(clipped.hidden.filter((_, i) => i !== 2).every((h) => h.before === 0 && h.after === 0)).toBe(true);
  });

  it("draws a zero-length occurrence on the grid's top edge instead of hiding it", () => {
    const edge = events("2026-03-04T00:00/2026-03-04T00:00", "2026-03-04T08:00/2026-03-04T08:00");
    const segments = daySegments(occurrencesOf(edge), week());
    expect(shownSegments(clipToHours(segments, 7, 0, 24).visible)).toEqual(["A d2 0-0", "B d2 480-480"]);
    const from8 = clipToHours(segments, 7, 8, 24);
    expect(shownSegments(from8.visible)).toEqual(["B d2 0-0"]);
    expect(from8.hidden[2]).toEqual({ before: 1, after: 0 });
  });
});

describe("layoutColumns", () => {
  /** Slots of one Wednesday as "name col/span/cols". */
  function slots(...times: string[]): string[] {
    const list = events(
      ...times.map((t) => {
        const [s, e] = t.split("-");
        return `2026-03-04T${s}/2026-03-04T${e}`;
      }),
    );
    const segments = daySegments(occurrencesOf(list), week());
    const layout = layoutColumns(segments);
    return segments
      .map((seg) => {
        const slot = layout.get(segmentId(seg));
        return `${seg.occ.event.id} ${slot?.col}/${slot?.span}/${slot?.cols}`;
      })
      .sort();
  }

  const cases: Array<[name: string, times: string[], expected: string[]]> = [
    ["the longer of two equal starts takes the left column", ["09:00-09:30", "09:00-10:00"], ["A 1/1/2", "B 0/1/2"]],
    [
      "a segment starting at a cluster's visual end starts a new cluster",
      ["09:00-10:00", "09:30-10:30", "10:30-11:00"],
      ["A 0/1/2", "B 1/1/2", "C 0/1/1"],
    ],
    [
      "the worked example: a freed column is reused and spreads right",
      ["09:00-12:00", "09:00-10:00", "09:00-09:30", "10:30-11:30", "12:00-13:00"],
      ["A 0/1/3", "B 1/1/3", "C 2/1/3", "D 1/2/3", "E 0/1/1"],
    ],
    [
      "zero-length occurrences take a step of room each",
      ["14:00-14:00", "14:05-14:05", "14:15-14:15"],
      ["A 0/1/2", "B 1/1/2", "C 0/1/2"],
    ],
    ["equal segments keep the order of the occurrences", ["09:00-10:00", "09:00-10:00"], ["A 0/1/2", "B 1/1/2"]],
    ["a lone segment takes the whole width", ["09:00-10:00"], ["A 0/1/1"]],
  ];
  it.each(cases)("%s", (_name, times, expected) => {
    expect(slots(...times)).toEqual(expected);
  });

  it("never lets overlapping blocks share a column, and spreads each as far as it can", () => {
    let seed = 7;
    const random = (n: number) => (
      (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648),
      Math.floor((seed / 2_147_483_648) * n)
    );
    for (let round = 0; round < 40; round++) {
      const segments: Segment[] = Array.from({ length: 5 + random(60) }, (_, i) => {
        const startMin = random(96) * 15 + random(3) * 5;
        const occ = occurrencesOf(events("2026-03-04T10:00/2026-03-04T11:00"))[0];
        return { occ: { ...occ, key: `k${i}` }, day: 2, startMin, endMin: startMin + random(10) * 10 };
      });
      const layout = layoutColumns(segments);
      const visualEnd = (s: Segment) => Math.max(s.endMin, s.startMin + 15);
      const overlaps = (a: Segment, b: Segment) => a.startMin < visualEnd(b) && b.startMin < visualEnd(a);
      const covers = (s: Segment, col: number) => {
        const slot = layout.get(segmentId(s))!;
        return col >= slot.col && col < slot.col + slot.span;
      };
      for (const a of segments) {
        const slot = layout.get(segmentId(a))!;
        for (const b of segments) {
          if (a === b || !overlaps(a, b)) continue;
          for (let c = slot.col; c < slot.col + slot.span; c++) expect(covers(b, c)).toBe(false);
        }
        // Spread as far as possible: the next column holds an overlapping block, or there is none.
        const next = slot.col + slot.span;
        if (next < slot.cols)
          expect(segments.some((b) => b !== a && overlaps(a, b) && layout.get(segmentId(b))!.col === next)).toBe(true);
      }
    }
  });

  it("lays out each day's pieces of an overnight event on their own", () => {
    const list = events("2026-03-03T22:00/2026-03-04T02:00", "2026-03-04T01:00/2026-03-04T03:00");
    const segments = daySegments(occurrencesOf(list), week());
    const wednesday = layoutColumns(segments.filter((s) => s.day === 2));
    const tuesday = layoutColumns(segments.filter((s) => s.day === 1));
    expect([...wednesday.values()].map((s) => s.cols)).toEqual([2, 2]);
    expect([...tuesday.values()]).toEqual([{ col: 0, span: 1, cols: 1 }]);
  });
});

describe("allDayOnDay", () => {
  const allDay = (id: string, start: string, end: string) => makeEvent({ id, title: id, start, end, allDay: true });
  const list = occurrencesOf([
    allDay("one", "2026-03-02T00:00", "2026-03-02T23:59"),
    allDay("span", "2026-03-03T00:00", "2026-03-05T23:59"),
    // as an imported event ends: exactly at the next midnight
    allDay("midnight", "2026-03-06T00:00", "2026-03-07T00:00"),
    allDay("zero", "2026-03-08T00:00", "2026-03-08T00:00"),
    makeEvent({ id: "timed", start: "2026-03-02T10:00", end: "2026-03-02T11:00" }),
  ]);
  it.each([
    ["2026-03-02", ["one"]],
    ["2026-03-03", ["span"]],
    ["2026-03-05", ["span"]],
    ["2026-03-06", ["midnight"]],
    ["2026-03-07", []],
    ["2026-03-08", ["zero"]],
  ])("on %s: %j", (day, ids) => {
    expect(allDayOnDay(list, at(day)).map((o) => o.event.id)).toEqual(ids);
  });
});
