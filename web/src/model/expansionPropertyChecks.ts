// The property checks, shared by the run in a zone without daylight saving
// and the run in a zone with it.
import fc from "fast-check";
import { expect, it } from "vitest";
import { formatDate } from "./dates";
import { expandEvent } from "./expansion";
import { eventArb, rangeArb, referenceExpansion } from "./expansionProperties";
import type { Event } from "./records";
import { moveSeriesParts, occurrenceDraft, splitOccurrence } from "./seriesEdits";

const spans = (event: Event, from: Date, to: Date) =>
  expandEvent(event, from, to).map((o) => ({ date: o.date, start: o.start.getTime(), end: o.end.getTime() }));

// A fixed seed keeps `make test` repeatable; TRELVIK_FC_SEED=random (or a
// number) explores further.
const seedText = process.env.TRELVIK_FC_SEED;
const seed = seedText === "random" ? undefined : Number(seedText ?? 20261215);

export function propertyChecks(runs: number): void {
  it("expansion equals the day-by-day reading of the rule", () => {
    fc.assert(
      fc.property(eventArb, rangeArb, (event, { from, to }) => {
        expect(spans(event, from, to)).toEqual(referenceExpansion(event, from, to));
      }),
      { numRuns: runs, seed },
    );
  });

  it("splitting one occurrence off leaves the others exactly as they were", () => {
    fc.assert(
      fc.property(eventArb, rangeArb, fc.nat(), (event, { from, to }, pick) => {
        const before = spans(event, from, to);
        fc.pre(event.recurrence.kind !== "none" && before.length > 0);
        const taken = before[pick % before.length];
        const { series, single } = splitOccurrence(event, taken.date, occurrenceDraft(event, taken.date));
        expect(spans(series, from, to)).toEqual(before.filter((s) => s.date !== taken.date));
        expect(single.recurrence).toEqual({ kind: "none" });
        expect(single.start.slice(0, 10)).toBe(taken.date);
      }),
      { numRuns: runs, seed },
    );
  });

  it("moving a series by a day and back gives the series it was", () => {
    fc.assert(
      fc.property(eventArb, rangeArb, fc.nat(), fc.constantFrom(1, -1), (event, { from, to }, pick, days) => {
        const occurrences = expandEvent(event, from, to);
        fc.pre(event.recurrence.kind !== "none" && occurrences.length > 0);
        const o = occurrences[pick % occurrences.length];
        const moved = new Date(
          o.start.getFullYear(),
          o.start.getMonth(),
          o.start.getDate() + days,
          o.start.getHours(),
          o.start.getMinutes(),
        );
        // Only moves that stay whole series (no split) and keep the clock time round-trip.
        fc.pre(moved.getHours() === o.start.getHours() && moved.getMinutes() === o.start.getMinutes());
        const duration = o.end.getTime() - o.start.getTime();
        const there = moveSeriesParts(event, o.start, moved, duration);
        fc.pre(there.extra === null);
        const back = moveSeriesParts(there.series, moved, o.start, duration);
        fc.pre(back.extra === null);
        // Every moved occurrence lasts what the dragged one lasted.
        for (const m of expandEvent(there.series, from, to)) expect(m.end.getTime() - m.start.getTime()).toBe(duration);
        // The stored start may move to the first real occurrence; what the
        // person sees, every occurrence and mark, must be as before.
        const wide = [new Date(from.getTime() - 40 * 86_400_000), new Date(to.getTime() + 40 * 86_400_000)] as const;
        expect(spans(back.series, ...wide)).toEqual(spans(event, ...wide));
        expect(back.series.done).toEqual(event.done);
        expect(formatDate(o.start)).toBe(o.date);
      }),
      { numRuns: runs, seed },
    );
  });
}
