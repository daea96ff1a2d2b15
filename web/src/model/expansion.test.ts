import { RRule } from "rrule";
import { describe, expect, it } from "vitest";
import { DAY_MS, dateTextOfDay, dayNumberOf } from "./dates";
import { expandEvent, expandEvents, makeOccurrence, maxExpansionSteps, nextOccurrence } from "./expansion";
import type { Event, Recurrence } from "./records";
import { at, datesOf, makeEvent, spansOf } from "./testEvents";
import { TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(TEST_ZONE);

const weekly = (days: number[], interval = 1, until?: string): Recurrence =>
  until === undefined ? { kind: "weekly", days, interval } : { kind: "weekly", days, interval, until };

describe("range edges", () => {
  const oneOff = makeEvent({ start: "2026-03-02T10:00", end: "2026-03-02T11:00" });
  const instant = makeEvent({ start: "2026-03-02T10:00", end: "2026-03-02T10:00" });

  it.each([
    [oneOff, "2026-03-02T11:00", "2026-03-02T12:00", 0],
    [oneOff, "2026-03-02T10:59", "2026-03-02T11:00", 1],
    [oneOff, "2026-03-02T09:00", "2026-03-02T10:00", 0],
    [oneOff, "2026-03-02T09:00", "2026-03-02T10:01", 1],
    [instant, "2026-03-02T10:00", "2026-03-02T10:01", 1],
    [instant, "2026-03-02T09:00", "2026-03-02T10:00", 0],
    [instant, "2026-03-02T09:00", "2026-03-02T10:00", 0],
  ])("%#: [%s, %s) holds %i occurrence(s)", (event, from, to, count) => {
    expect(expandEvent(event, at(from), at(to))).toHaveLength(count);
  });

  it("takes an end before the start as zero length", () => {
    const backwards = makeEvent({ start: "2026-03-02T10:00", end: "2026-03-02T09:00" });
    const [o] = expandEvent(backwards, at("2026-03-02"), at("2026-03-03"));
    expect(o.end.getTime()).toBe(o.start.getTime());
  });
});

describe("occurrence records", () => {
  it("keeps the very event, the key, the date and the times", () => {
    const event = makeEvent({ id: "abc", recurrence: { kind: "daily", interval: 1 } });
    const [o] = expandEvent(event, at("2026-03-05"), at("2026-03-06"));
    expect(o.event).toBe(event);
    expect(o.key).toBe("abc:2026-03-05");
    expect(spansOf([o])).toEqual(["2026-03-05T10:00/2026-03-05T11:00"]);
  });

  it("makeOccurrence places the event's time on the day", () => {
    const event = makeEvent({ id: "x" });
    const o = makeOccurrence(event, at("2026-04-10"), at("2026-03-02T10:15"), 90 * 60_000);
    expect(o.key).toBe("x:2026-04-10");
    expect(spansOf([o])).toEqual(["2026-04-10T10:15/2026-04-10T11:45"]);
  });
});

describe("daily rules", () => {
  it("steps by the interval from the first day, also far from it", () => {
    const event = makeEvent({
      start: "2026-03-01T08:00",
      end: "2026-03-01T09:00",
      recurrence: { kind: "daily", interval: 3 },
    });
    const got = datesOf(expandEvent(event, at("2026-04-10"), at("2026-04-20")));
    expect(got).toEqual(["2026-04-12", "2026-04-15", "2026-04-18"]);
    for (const date of got) expect((dayNumberOf(date) - dayNumberOf("2026-03-01")) % 3).toBe(0);
  });

  it("finds the occurrence that began the evening before", () => {
    const event = makeEvent({
      start: "2026-03-01T23:00",
      end: "2026-03-02T02:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    const got = expandEvent(event, at("2026-03-10T01:00"), at("2026-03-10T12:00"));
    expect(spansOf(got)).toEqual(["2026-03-09T23:00/2026-03-10T02:00"]);
  });

  it("finds an occurrence of a several-day event that began days before", () => {
    const event = makeEvent({
      start: "2026-03-01T12:00",
      end: "2026-03-04T12:00",
      recurrence: { kind: "daily", interval: 7 },
    });
    expect(datesOf(expandEvent(event, at("2026-03-10T00:00"), at("2026-03-10T01:00")))).toEqual(["2026-03-08"]);
  });

  it("includes the until day and nothing after", () => {
    // 2026-03-04 is a Wednesday
    const event = makeEvent({
      start: "2026-03-02T23:00",
      end: "2026-03-03T01:00",
      recurrence: { kind: "daily", interval: 1, until: "2026-03-04" },
    });
    expect(datesOf(expandEvent(event, at("2026-03-01"), at("2026-03-10")))).toEqual([
      "2026-03-02",
      "2026-03-03",
      "2026-03-04",
    ]);
  });

  it("skips excepted days only and keeps done days", () => {
    const event = makeEvent({
      start: "2026-03-02T10:00",
      end: "2026-03-02T11:00",
      recurrence: { kind: "daily", interval: 1 },
      exceptions: ["2026-03-03"],
      done: ["2026-03-04"],
    });
    const got = expandEvent(event, at("2026-03-02"), at("2026-03-06"));
    expect(datesOf(got)).toEqual(["2026-03-02", "2026-03-04", "2026-03-05"]);
    expect(got[1].event.done).toContain(got[1].date);
  });

  it("applies exceptions to a one-off event too", () => {
    const event = makeEvent({ exceptions: ["2026-03-02"] });
    expect(expandEvent(event, at("2026-03-01"), at("2026-03-03"))).toEqual([]);
  });

  it("stops after the step cap", () => {
    const event = makeEvent({
      start: "2000-01-01T10:00",
      end: "2000-01-01T11:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    const got = expandEvent(event, at("2000-01-01"), new Date(at("2000-01-01").getTime() + 6000 * DAY_MS));
    expect(got).toHaveLength(maxExpansionSteps);
    expect(got[got.length - 1].date).toBe(dateTextOfDay(dayNumberOf("2000-01-01") + maxExpansionSteps - 1));
  });

  it("starts at the range for a series begun long ago", () => {
    const event = makeEvent({
      start: "1926-03-02T10:00",
      end: "1926-03-02T11:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    expect(expandEvent(event, at("2026-03-02"), at("2026-03-09"))).toHaveLength(7);
  });
});

describe("weekly rules", () => {
  it("counts weeks Monday to Sunday from the start's week", () => {
    // 2026-03-01 is a Sunday: it ends week 0, so the Monday 8 days later is week 2.
    const event = makeEvent({ start: "2026-03-01T10:00", end: "2026-03-01T11:00", recurrence: weekly([1, 0], 2) });
    expect(datesOf(expandEvent(event, at("2026-02-20"), at("2026-04-14")))).toEqual([
      "2026-03-01",
      "2026-03-09",
      "2026-03-15",
      "2026-03-23",
      "2026-03-29",
      "2026-04-06",
      "2026-04-12",
    ]);
  });

  it("keeps the parity when the range starts far into the series", () => {
    const event = makeEvent({ start: "2026-03-01T10:00", end: "2026-03-01T11:00", recurrence: weekly([1, 0], 2) });
    // Monday 2027-02-22 begins week 52 of the series, a week of the series.
    expect(datesOf(expandEvent(event, at("2027-02-22"), at("2027-03-15")))).toEqual([
      "2027-02-22",
      "2027-02-28",
      "2027-03-08",
      "2027-03-14",
    ]);
  });

  it("begins on the first listed weekday on or after the start", () => {
    // 2026-03-03 is a Tuesday
    const event = makeEvent({ start: "2026-03-03T10:00", end: "2026-03-03T11:00", recurrence: weekly([1, 3]) });
    expect(datesOf(expandEvent(event, at("2026-03-01"), at("2026-03-11")))).toEqual(["2026-03-04", "2026-03-09"]);
  });

  it("ignores repeats and order of the weekdays", () => {
    const event = makeEvent({ start: "2026-03-02T10:00", end: "2026-03-02T11:00", recurrence: weekly([5, 1, 5, 1]) });
    expect(datesOf(expandEvent(event, at("2026-03-02"), at("2026-03-10")))).toEqual([
      "2026-03-02",
      "2026-03-06",
      "2026-03-09",
    ]);
  });

  it("yields the start alone when no weekday is listed, until or not", () => {
    const event = makeEvent({
      start: "2026-03-03T10:00",
      end: "2026-03-03T11:00",
      recurrence: weekly([], 1, "2026-03-01"),
    });
    expect(datesOf(expandEvent(event, at("2026-01-01"), at("2027-01-01")))).toEqual(["2026-03-03"]);
  });

  it("includes a weekday on the until day", () => {
    const event = makeEvent({
      start: "2026-03-02T10:00",
      end: "2026-03-02T11:00",
      recurrence: weekly([1, 3], 1, "2026-03-11"),
    });
    expect(datesOf(expandEvent(event, at("2026-03-01"), at("2026-04-01")))).toEqual([
      "2026-03-02",
      "2026-03-04",
      "2026-03-09",
      "2026-03-11",
    ]);
  });
});

describe("agreement with an independent rule engine", () => {
  // rrule counts weeks from the start's week with a Monday week start, as we
  // do; its floating UTC dates stand for wall-clock values.
  const utc = (text: string) => new Date(`${text}:00Z`);
  const cases: [string, Recurrence][] = [];
  // Starts in four different weeks, so the range begins at every week parity.
  for (const start of ["2026-03-02", "2026-03-11", "2026-03-21", "2026-03-29"]) {
    for (const interval of [1, 2, 3]) {
      for (const days of [[1], [0], [6, 0], [0, 1, 3], [2, 4, 5, 6]]) {
        cases.push([start, weekly(days, interval)]);
        cases.push([start, weekly(days, interval, "2026-08-19")]);
      }
      cases.push([start, { kind: "daily", interval }]);
      cases.push([start, { kind: "daily", interval, until: "2026-08-19" }]);
    }
  }

  it.each(cases)("from %s with %j", (start, rule) => {
    const event = makeEvent({ start: `${start}T10:00`, end: `${start}T11:30`, recurrence: rule });
    const ours = datesOf(expandEvent(event, at("2026-06-01"), at("2026-10-01")));
    const until = "until" in rule && rule.until !== undefined ? { until: utc(`${rule.until}T23:59`) } : {};
    const theirs = new RRule({
      freq: rule.kind === "daily" ? RRule.DAILY : RRule.WEEKLY,
      interval: rule.kind === "none" ? 1 : rule.interval,
      ...(rule.kind === "weekly" ? { byweekday: rule.days.map((d) => (d + 6) % 7) } : {}),
      wkst: RRule.MO,
      dtstart: utc(`${start}T10:00`),
      ...until,
    })
      .between(utc("2026-06-01T00:00"), utc("2026-10-01T00:00"), true)
      .map((d) => d.toISOString().slice(0, 10));
    expect(ours).toEqual(theirs);
  });
});

describe("stored rules that no editor writes", () => {
  const base = { start: "2026-03-02T10:00", end: "2026-03-02T11:00" };
  const range = [at("2026-03-02"), at("2026-03-05")] as const;

  it.each<[string, unknown, string[]]>([
    ["missing interval", { kind: "daily" }, ["2026-03-02", "2026-03-03", "2026-03-04"]],
    ["interval 0", { kind: "daily", interval: 0 }, ["2026-03-02", "2026-03-03", "2026-03-04"]],
    ["fractional interval", { kind: "daily", interval: 2.9 }, ["2026-03-02", "2026-03-04"]],
    ["unreadable until", { kind: "daily", interval: 1, until: "soon" }, ["2026-03-02", "2026-03-03", "2026-03-04"]],
    ["weekdays out of range", { kind: "weekly", days: [9, -1, 3, "2"], interval: 1 }, ["2026-03-04"]],
    ["days not a list", { kind: "weekly", days: "1", interval: 1 }, ["2026-03-02"]],
    ["unknown kind", { kind: "monthly", interval: 1 }, ["2026-03-02"]],
    ["no rule at all", null, ["2026-03-02"]],
  ])("%s", (_, rule, dates) => {
    const event = makeEvent({ ...base, recurrence: rule as Recurrence });
    expect(datesOf(expandEvent(event, ...range))).toEqual(dates);
  });

  it.each([
    ["2026-02-30T10:00", "2026-03-02T11:00"],
    ["2026-03-02T10:00", "2026-03-02 11:00"],
    ["", ""],
  ])("gives nothing for start %j and end %j", (start, end) => {
    const event = makeEvent({ start, end, recurrence: { kind: "daily", interval: 1 } });
    expect(expandEvent(event, ...range)).toEqual([]);
  });

  it("gives nothing for an invalid range", () => {
    const event = makeEvent({ recurrence: { kind: "daily", interval: 1 } });
    expect(expandEvent(event, new Date(Number.NaN), at("2026-03-05"))).toEqual([]);
    expect(expandEvent(event, at("2026-03-01"), new Date(Number.NaN))).toEqual([]);
  });

  it("copes with exceptions that are not a list", () => {
    const event = makeEvent({ exceptions: null as unknown as string[] });
    expect(expandEvent(event, ...range)).toHaveLength(1);
  });
});

describe("expandEvents", () => {
  it("orders by start, then by title in the locale's order, then by list order", () => {
    const beta = makeEvent({ id: "b", title: "Beta" });
    const alpha = makeEvent({ id: "a", title: "alpha" });
    const alpha2 = makeEvent({ id: "a2", title: "alpha" });
    const early = makeEvent({ id: "c", title: "Zulu", start: "2026-03-02T09:00", end: "2026-03-02T09:30" });
    const got = expandEvents([beta, alpha2, early, alpha], at("2026-03-02"), at("2026-03-03"));
    expect(got.map((o) => o.event.id)).toEqual(["c", "a2", "a", "b"]);
  });

  it("merges the series of several events by time", () => {
    const morning = makeEvent({
      id: "m",
      start: "2026-03-02T08:00",
      end: "2026-03-02T09:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    const noon = makeEvent({
      id: "n",
      start: "2026-03-02T12:00",
      end: "2026-03-02T13:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    const got = expandEvents([noon, morning], at("2026-03-02"), at("2026-03-04"));
    expect(got.map((o) => o.key)).toEqual(["m:2026-03-02", "n:2026-03-02", "m:2026-03-03", "n:2026-03-03"]);
  });
});

describe("expandEvents order on every path", () => {
  const titles = ["beta", "Alpha", "alpha", "Beta", "äpfel", "Zeta", "alpha"];
  const events = titles.map((title, i) =>
    makeEvent({
      id: `t${i}`,
      title,
      start: `2026-03-02T${i % 2 ? "09:00" : "09:30"}`,
      end: "2026-03-02T10:00",
      recurrence: i % 3 ? { kind: "daily", interval: 1 + (i % 2) } : { kind: "weekly", days: [1, 4], interval: 1 },
    }),
  );
  const reference = (list: readonly Event[], from: Date, to: Date) =>
    list
      .flatMap((e) => expandEvent(e, from, to))
      .sort((p, q) => p.start.getTime() - q.start.getTime() || p.event.title.localeCompare(q.event.title));

  it.each([
    ["a month (counting)", events, at("2026-03-01"), at("2026-04-01")],
    [
      "years apart (two counting passes)",
      [...events, makeEvent({ id: "far", start: "2027-06-01T09:00", end: "2027-06-01T10:00" })],
      at("2026-03-01"),
      at("2027-07-01"),
    ],
    [
      "starts off whole minutes (comparison)",
      events.map((e) => ({ ...e, start: e.start.replace("2026", "1900"), end: e.end.replace("2026", "1900") })),
      at("1900-03-01"),
      at("1900-04-01"),
    ],
  ])("%s", (_, list, from, to) => {
    const got = expandEvents(list, from, to);
    expect(got.length).toBeGreaterThan(20);
    expect(got.map((o) => o.key)).toEqual(reference(list, from, to).map((o) => o.key));
  });
});

describe("nextOccurrence", () => {
  const event = makeEvent({ start: "2026-03-02T10:00", end: "2026-03-02T11:00", recurrence: weekly([1], 1) });

  it.each([
    ["2026-03-02T10:30", "2026-03-02"], // running counts
    ["2026-03-02T11:00", "2026-03-09"],
    ["2026-02-01T00:00", "2026-03-02"],
  ])("at %s is on %s", (moment, date) => {
    expect(nextOccurrence(event, at(moment))?.date).toBe(date);
  });

  it("looks only as far as it is told", () => {
    const later = makeEvent({ start: "2027-06-01T10:00", end: "2027-06-01T11:00" });
    expect(nextOccurrence(later, at("2026-03-02"))).toBeNull();
    expect(nextOccurrence(later, at("2026-03-02"), 500)?.date).toBe("2027-06-01");
    expect(nextOccurrence(event, at("2026-03-03"), 3)).toBeNull();
    expect(nextOccurrence(event, at("2026-03-03"), 0)).toBeNull();
  });
});
