import { describe, expect, it } from "vitest";
import { DAY_MS, shiftDate } from "./dates";
import { expandEvent } from "./expansion";
import type { Event, EventDraft, Recurrence } from "./records";
import {
  SeriesSplitError,
  applyToSeries,
  applyToSeriesParts,
  changedApartFromMarks,
  moveSeries,
  moveSeriesParts,
  occurrenceDraft,
  splitOccurrence,
  type SeriesParts,
} from "./seriesEdits";
import { at, datesOf, makeEvent } from "./testEvents";
import { TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(TEST_ZONE);

const HOUR = 3_600_000;
const weekly = (days: number[], interval: number, until?: string): Recurrence =>
  until === undefined ? { kind: "weekly", days, interval } : { kind: "weekly", days, interval, until };

function stamped(draft: EventDraft, id: string): Event {
  return { ...draft, id, createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z" };
}

/** Every date of the parts in [from, to), ascending. */
function partDates(parts: SeriesParts, from: Date, to: Date): string[] {
  const events = parts.extra === null ? [parts.series] : [parts.series, stamped(parts.extra, "extra")];
  return events.flatMap((e) => datesOf(expandEvent(e, from, to))).sort();
}

function plusDays(moment: Date, n: number): Date {
  const t = new Date(moment.getTime());
  t.setDate(t.getDate() + n);
  return t;
}

describe("occurrenceDraft", () => {
  it("places the series on the day with its time and length, without id or stamps", () => {
    const series = makeEvent({
      start: "2026-03-02T23:00",
      end: "2026-03-03T01:30",
      recurrence: { kind: "daily", interval: 1 },
    });
    const draft = occurrenceDraft(series, "2026-03-10");
    expect(draft.start).toBe("2026-03-10T23:00");
    expect(draft.end).toBe("2026-03-11T01:30");
    expect(Object.keys(draft)).not.toContain("id");
    expect(Object.keys(draft)).not.toContain("createdAt");
    expect(draft.recurrence).toBe(series.recurrence);
  });
});

describe("changedApartFromMarks", () => {
  const base = occurrenceDraft(makeEvent({ tags: ["a"] }), "2026-03-02");

  it.each<[string, Partial<EventDraft>, boolean]>([
    ["done marks", { done: ["2026-03-02"] }, false],
    ["summaries", { summaries: { "2026-03-02": "x" } }, false],
    ["the same rule built in another key order", { recurrence: JSON.parse('{"kind":"none"}') }, false],
    ["the title", { title: "Other" }, true],
    ["the tags", { tags: ["a", "b"] }, true],
    ["the end", { end: "2026-03-02T11:15" }, true],
    ["exceptions", { exceptions: ["2026-03-09"] }, true],
  ])("%s: %s", (_, change, changed) => {
    expect(changedApartFromMarks(base, { ...base, ...change })).toBe(changed);
  });
});

describe("splitOccurrence", () => {
  const series = makeEvent({
    start: "2026-03-02T09:00",
    end: "2026-03-02T10:00",
    recurrence: { kind: "daily", interval: 1 },
    done: ["2026-03-03", "2026-03-04"],
    summaries: { "2026-03-04": "went well", "2026-03-05": "keep" },
    sourceKey: "import-1",
  });

  it("takes the occurrence out and carries its marks to the new date", () => {
    const draft = {
      ...occurrenceDraft(series, "2026-03-04"),
      start: "2026-03-05T12:00",
      end: "2026-03-05T13:00",
      title: "Moved",
    };
    const { series: rest, single } = splitOccurrence(series, "2026-03-04", draft);
    expect(rest.exceptions).toEqual(["2026-03-04"]);
    expect(rest.done).toEqual(["2026-03-03"]);
    expect(rest.summaries).toEqual({ "2026-03-05": "keep" });
    expect(single).toMatchObject({
      title: "Moved",
      start: "2026-03-05T12:00",
      recurrence: { kind: "none" },
      exceptions: [],
      done: ["2026-03-05"],
      summaries: { "2026-03-05": "went well" },
      sourceKey: null,
    });
    expect(series.exceptions).toEqual([]);
  });

  it("gives the single event no marks when the occurrence had none", () => {
    const draft = occurrenceDraft(series, "2026-03-06");
    const { single } = splitOccurrence(series, "2026-03-06", draft);
    expect(single.done).toEqual([]);
    expect(single.summaries).toEqual({});
  });
});

describe("applyToSeries", () => {
  const series = makeEvent({
    start: "2026-03-02T09:00",
    end: "2026-03-02T10:00",
    recurrence: weekly([1, 3], 1),
    exceptions: ["2026-03-09"],
    done: ["2026-03-02"],
    summaries: { "2026-03-04": "s" },
    sourceKey: "src",
  });
  const edited = {
    ...occurrenceDraft(series, "2026-03-04"),
    start: "2026-03-06T15:00",
    end: "2026-03-06T16:30",
    title: "New",
  };

  it("moves the series as its occurrence moved, with its marks and weekdays", () => {
    const moved = applyToSeries(series, "2026-03-04", edited);
    expect(moved).toMatchObject({
      id: series.id,
      createdAt: series.createdAt,
      title: "New",
      start: "2026-03-04T15:00",
      end: "2026-03-04T16:30",
      recurrence: { kind: "weekly", days: [3, 5], interval: 1 },
      exceptions: ["2026-03-11"],
      done: ["2026-03-04"],
      summaries: { "2026-03-06": "s" },
      sourceKey: "src",
    });
  });

  it("takes a rule the user changed as set, unshifted", () => {
    const moved = applyToSeries(series, "2026-03-04", { ...edited, recurrence: weekly([2], 1) });
    expect(moved.recurrence).toEqual(weekly([2], 1));
    expect(moved.start).toBe("2026-03-04T15:00");
  });

  it("keeps the series' identity even when the draft carries another", () => {
    const intruder = { ...edited, id: "other", createdAt: "x" } as EventDraft;
    expect(applyToSeries(series, "2026-03-04", intruder)).toMatchObject({ id: series.id, createdAt: series.createdAt });
  });

  it("leaves the timing alone when the dates cannot be read", () => {
    const moved = applyToSeries(series, "not a date", edited);
    expect([moved.start, moved.end, moved.title]).toEqual([series.start, series.end, "New"]);
  });
});

describe("moveSeries", () => {
  const series = makeEvent({
    start: "2026-03-02T09:00",
    end: "2026-03-02T10:00",
    recurrence: weekly([1, 3], 1),
    done: ["2026-03-04"],
  });

  it.each([
    [1, [2, 4], "2026-03-03T11:00", ["2026-03-05"]],
    [-1, [0, 2], "2026-03-01T11:00", ["2026-03-03"]],
    [7, [1, 3], "2026-03-09T11:00", ["2026-03-11"]],
  ])("by %i days turns the weekdays to %j", (n, days, start, done) => {
    const from = at("2026-03-04T09:00");
    const moved = moveSeries(series, from, plusDays(at("2026-03-04T11:00"), n), 2 * HOUR);
    expect(moved.recurrence).toEqual(weekly(days, 1));
    expect([moved.start, moved.end]).toEqual([start, start.replace("T11:00", "T13:00")]);
    expect(moved.done).toEqual(done);
  });

  it("leaves the series alone for an invalid moment", () => {
    expect(moveSeries(series, new Date(Number.NaN), at("2026-03-05T09:00"), HOUR)).toBe(series);
  });

  it("puts a series whose start cannot be read where it was dropped", () => {
    const broken = { ...series, start: "garbled" };
    const moved = moveSeries(broken, at("2026-03-04T09:00"), at("2026-03-05T10:00"), HOUR);
    expect([moved.start, moved.end]).toEqual(["2026-03-05T10:00", "2026-03-05T11:00"]);
  });
});

describe("moving a series that repeats every few weeks", () => {
  const from = at("2026-01-05");
  const to = at("2026-11-02");

  it("keeps a biweekly Sunday series begun on a Saturday on the shifted dates", () => {
    // 2026-02-28 is a Saturday; the occurrences are the Sundays 1, 15 and 29 March.
    const series = makeEvent({
      start: "2026-02-28T18:00",
      end: "2026-02-28T19:00",
      recurrence: weekly([0], 2, "2026-04-05"),
    });
    const moved = moveSeries(series, at("2026-03-01T18:00"), at("2026-03-02T18:00"), HOUR);
    expect(datesOf(expandEvent(moved, from, to))).toEqual(["2026-03-02", "2026-03-16", "2026-03-30"]);
    expect(moved.recurrence).toEqual(weekly([1], 2, "2026-04-06"));
  });

  it("splits the series when only some weekdays cross into the next week", () => {
    const series = makeEvent({
      start: "2026-02-28T18:00",
      end: "2026-02-28T19:00",
      recurrence: weekly([6, 0], 2),
      done: ["2026-02-28", "2026-03-01"],
      summaries: { "2026-03-15": "sunday talk" },
      exceptions: ["2026-03-14"],
      sourceKey: "feed",
    });
    const parts = moveSeriesParts(series, at("2026-02-28T18:00"), at("2026-03-01T18:00"), HOUR);
    const extra = parts.extra as EventDraft;
    // The dragged Saturday stays with the series (now Sundays); Sundays become Mondays apart.
    expect(parts.series).toMatchObject({ id: series.id, start: "2026-03-01T18:00", recurrence: weekly([0], 2) });
    expect(parts.series.done).toEqual(["2026-03-01"]);
    expect(parts.series.exceptions).toEqual(["2026-03-15"]);
    expect(parts.series.summaries).toEqual({});
    expect(extra).toMatchObject({
      start: "2026-03-02T18:00",
      recurrence: weekly([1], 2),
      done: ["2026-03-02"],
      sourceKey: null,
    });
    expect(extra.summaries).toEqual({ "2026-03-16": "sunday talk" });
    expect(Object.keys(extra)).not.toContain("id");
    expect(partDates(parts, from, to).slice(0, 5)).toEqual([
      "2026-03-01",
      "2026-03-02",
      "2026-03-16",
      "2026-03-29",
      "2026-03-30",
    ]);
    expect(() => moveSeries(series, at("2026-02-28T18:00"), at("2026-03-01T18:00"), HOUR)).toThrow(SeriesSplitError);
  });

  const daySets = [[0], [1], [6, 0], [0, 1], [5, 6, 0, 1], [1, 3, 5], [0, 1, 2, 3, 4, 5, 6]];
  const shifts = [-13, -8, -6, -1, 1, 2, 6, 8, 13];
  const starts = ["2026-02-02", "2026-02-05", "2026-02-07", "2026-02-08"];

  it.each(daySets.flatMap((days) => [2, 3].map((interval) => [days, interval] as const)))(
    "days %j every %i weeks: every occurrence lands on its shifted date",
    (days, interval) => {
      for (const start of starts) {
        for (const until of [undefined, "2026-06-17"]) {
          const series = makeEvent({
            start: `${start}T09:00`,
            end: `${start}T10:00`,
            recurrence: weekly(days, interval, until),
          });
          const before = datesOf(expandEvent(series, from, to));
          for (const n of shifts) {
            const label = `start ${start}, until ${until}, moved ${n}`;
            const expected = before.map((d) => shiftDate(d, n));
            const dragged = expandEvent(series, from, to)[1];
            const moved = moveSeriesParts(series, dragged.start, new Date(dragged.start.getTime() + n * DAY_MS), HOUR);
            expect(partDates(moved, plusDays(from, n), plusDays(to, n)), label).toEqual(expected);
            expect(datesOf(expandEvent(moved.series, plusDays(from, n), plusDays(to, n))), label).toContain(
              shiftDate(dragged.date, n),
            );

            const draft = occurrenceDraft(series, dragged.date);
            const edited = {
              ...draft,
              start: shiftDate(draft.start.slice(0, 10), n) + draft.start.slice(10),
              end: shiftDate(draft.end.slice(0, 10), n) + draft.end.slice(10),
            };
            const applied = applyToSeriesParts(series, dragged.date, edited);
            expect(partDates(applied, plusDays(from, n), plusDays(to, n)), label).toEqual(expected);
          }
        }
      }
    },
  );
});
