// Cases for a zone with daylight saving; run with TZ=Europe/Berlin.
// In 2026 Berlin's clocks go 02:00 → 03:00 on 29 March and 03:00 → 02:00 on 25 October.
import { describe, expect, it } from "vitest";
import { expandEvent, expandEvents, nextOccurrence } from "./expansion";
import { occurrenceMinutes } from "./statistics";
import { at, datesOf, makeEvent, spansOf } from "./testEvents";
import { DST_TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(DST_TEST_ZONE);

const daily = (start: string, end: string) => makeEvent({ start, end, recurrence: { kind: "daily", interval: 1 } });

describe("a series keeps its local times over a clock change", () => {
  it.each([
    ["spring", "2026-03-27", "2026-04-01"],
    ["autumn", "2026-10-23", "2026-10-28"],
  ])("daytime series in %s", (_, from, to) => {
    const got = expandEvent(daily("2026-01-05T09:00", "2026-01-05T10:00"), at(from), at(to));
    expect(got).toHaveLength(5);
    for (const span of spansOf(got)) expect(span).toMatch(/T09:00\/.*T10:00$/);
    for (const o of got) expect(occurrenceMinutes(o)).toBe(60);
  });

  // An occurrence lasts as long as the event (8 hours): over the change its
  // local end moves by the hour the clocks moved.
  it.each([
    ["2026-03-28", "2026-03-29T07:00", 480],
    ["2026-03-29", "2026-03-30T06:00", 480],
    ["2026-10-24", "2026-10-25T05:00", 480],
  ])("overnight series starting %s ends at %s local, %i minutes long", (date, end, minutes) => {
    const [o] = expandEvent(daily("2026-01-05T22:00", "2026-01-06T06:00"), at(`${date}T21:00`), at(`${date}T23:00`));
    expect(spansOf([o])).toEqual([`${date}T22:00/${end}`]);
    expect(occurrenceMinutes(o)).toBe(minutes);
  });

  it("finds the overnight occurrence from the morning after the change", () => {
    const got = expandEvent(
      daily("2026-01-05T22:00", "2026-01-06T06:00"),
      at("2026-03-29T05:00"),
      at("2026-03-29T12:00"),
    );
    expect(datesOf(got)).toEqual(["2026-03-28"]);
  });

  it("keeps an occurrence whose start falls into the spring gap, with its whole length", () => {
    const [o] = expandEvent(daily("2026-03-01T02:30", "2026-03-01T03:10"), at("2026-03-29"), at("2026-03-30"));
    expect(o.date).toBe("2026-03-29");
    expect(spansOf([o])).toEqual(["2026-03-29T03:30/2026-03-29T04:10"]);
  });

  it("takes the length of an event that itself spans the change as it passed", () => {
    // 01:00–04:00 on the spring day is two hours long; later days keep two hours.
    const got = expandEvent(daily("2026-03-29T01:00", "2026-03-29T04:00"), at("2026-03-29"), at("2026-03-31"));
    expect(spansOf(got)).toEqual(["2026-03-29T01:00/2026-03-29T04:00", "2026-03-30T01:00/2026-03-30T03:00"]);
    for (const o of got) expect(occurrenceMinutes(o)).toBe(120);
  });

  it("gives the short and the long day one occurrence each", () => {
    const noon = daily("2026-01-05T12:00", "2026-01-05T13:00");
    expect(datesOf(expandEvent(noon, at("2026-03-29"), at("2026-03-30")))).toEqual(["2026-03-29"]);
    expect(datesOf(expandEvent(noon, at("2026-10-25"), at("2026-10-26")))).toEqual(["2026-10-25"]);
  });

  it("keeps weekly series on their weekday and time over the change", () => {
    const event = makeEvent({
      start: "2026-03-02T08:15",
      end: "2026-03-02T09:00",
      recurrence: { kind: "weekly", days: [1], interval: 1 },
    });
    expect(spansOf(expandEvents([event], at("2026-03-23"), at("2026-04-07")))).toEqual([
      "2026-03-23T08:15/2026-03-23T09:00",
      "2026-03-30T08:15/2026-03-30T09:00",
      "2026-04-06T08:15/2026-04-06T09:00",
    ]);
  });

  it("looks ahead by calendar days, not by 24-hour days", () => {
    // One calendar day after 00:30 on the short day is 00:30, 23 hours later.
    const before = makeEvent({ start: "2026-03-30T00:15", end: "2026-03-30T00:20" });
    const after = makeEvent({ start: "2026-03-30T00:45", end: "2026-03-30T00:50" });
    expect(nextOccurrence(before, at("2026-03-29T00:30"), 1)?.date).toBe("2026-03-30");
    expect(nextOccurrence(after, at("2026-03-29T00:30"), 1)).toBeNull();
  });
});
