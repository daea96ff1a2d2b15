// Cases for a zone with daylight saving; run with TZ=Europe/Berlin.
// In 2026 Berlin's clocks go 02:00 → 03:00 on 29 March and 03:00 → 02:00 on 25 October.
import { describe, expect, it } from "vitest";
import { expandEvent } from "./expansion";
import { applyToSeries, moveSeries, occurrenceDraft } from "./seriesEdits";
import { at, makeEvent } from "./testEvents";
import { DST_TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(DST_TEST_ZONE);

const overnight = makeEvent({
  start: "2026-03-02T22:00",
  end: "2026-03-03T06:00",
  recurrence: { kind: "daily", interval: 1 },
});

describe("series edits over a clock change", () => {
  it("drafts the occurrence of the short night with the end it shows", () => {
    const [o] = expandEvent(overnight, at("2026-03-28T21:00"), at("2026-03-28T23:00"));
    expect(o.end).toEqual(at("2026-03-29T07:00"));
    expect(occurrenceDraft(overnight, "2026-03-28")).toMatchObject({
      start: "2026-03-28T22:00",
      end: "2026-03-29T07:00",
    });
  });

  it("keeps the real length of a series whose stored night is the short one when it moves", () => {
    // Stored over the change: 22:00 to 06:00 lasts seven hours, on every night.
    const short = makeEvent({
      start: "2026-03-28T22:00",
      end: "2026-03-29T06:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    const [o] = expandEvent(short, at("2026-03-28T21:00"), at("2026-03-28T23:00"));
    const moved = moveSeries(short, o.start, at("2026-03-29T22:00"), o.end.getTime() - o.start.getTime());
    expect([moved.start, moved.end]).toEqual(["2026-03-29T22:00", "2026-03-30T05:00"]);
    const later = expandEvent(moved, at("2026-04-05T21:00"), at("2026-04-05T23:00"));
    expect(later.map((x) => x.end.getTime() - x.start.getTime())).toEqual([7 * 3_600_000]);
  });

  it("keeps the length when an edit of another field is applied to such a series", () => {
    const short = makeEvent({
      start: "2026-03-28T22:00",
      end: "2026-03-29T06:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    const draft = { ...occurrenceDraft(short, "2026-04-02"), title: "Night shift" };
    expect(applyToSeries(short, "2026-04-02", draft)).toMatchObject({
      start: "2026-03-28T22:00",
      end: "2026-03-29T06:00",
    });
  });

  it("moves the series by the occurrence of the short night without cutting an hour off", () => {
    const [o] = expandEvent(overnight, at("2026-03-28T21:00"), at("2026-03-28T23:00"));
    const moved = moveSeries(overnight, o.start, at("2026-03-28T23:00"), o.end.getTime() - o.start.getTime());
    expect([moved.start, moved.end]).toEqual(["2026-03-02T23:00", "2026-03-03T07:00"]);
  });

  it("still takes a resized length from a drag on that night", () => {
    const [o] = expandEvent(overnight, at("2026-03-28T21:00"), at("2026-03-28T23:00"));
    const moved = moveSeries(overnight, o.start, o.start, 6 * 3_600_000);
    expect(moved.end).toBe("2026-03-03T04:00");
  });

  it("applies an edit of the long night as that occurrence then shows", () => {
    const draft = { ...occurrenceDraft(overnight, "2026-10-24"), start: "2026-10-24T21:00" };
    expect(applyToSeries(overnight, "2026-10-24", draft)).toMatchObject({
      start: "2026-03-02T21:00",
      end: "2026-03-03T06:00",
    });
  });
});
