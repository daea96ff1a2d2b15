import { describe, expect, it } from "vitest";
import type { Recurrence } from "./records";
import { readRule, recurrenceJson, sameRule, shiftRecurrence } from "./recurrence";

describe("recurrenceJson", () => {
  it.each<[Recurrence, string]>([
    [{ kind: "none" }, '{"kind":"none"}'],
    [{ kind: "daily", interval: 2 }, '{"kind":"daily","interval":2}'],
    [{ kind: "daily", interval: 1, until: "2026-04-01" }, '{"kind":"daily","interval":1,"until":"2026-04-01"}'],
    [{ kind: "weekly", days: [1, 3], interval: 1 }, '{"kind":"weekly","days":[1,3],"interval":1}'],
  ])("writes %j as %s", (rule, text) => {
    expect(recurrenceJson(rule)).toBe(text);
  });

  it("writes the keys in rule order however the object was built", () => {
    const built = { until: "2026-05-01", interval: 2, days: [5], kind: "weekly" } as const;
    expect(recurrenceJson(built)).toBe('{"kind":"weekly","days":[5],"interval":2,"until":"2026-05-01"}');
  });

  it("drops stray keys from a one-off rule", () => {
    const stray = { kind: "none", interval: 3 } as unknown as Recurrence;
    expect(recurrenceJson(stray)).toBe('{"kind":"none"}');
  });
});

describe("sameRule", () => {
  it("compares by JSON text", () => {
    const a: Recurrence = { kind: "weekly", days: [1, 3], interval: 1 };
    expect(sameRule(a, { interval: 1, days: [1, 3], kind: "weekly" })).toBe(true);
    expect(sameRule(a, { kind: "weekly", days: [3, 1], interval: 1 })).toBe(false);
    expect(sameRule(a, { kind: "weekly", days: [1, 3], interval: 1, until: "2026-05-01" })).toBe(false);
  });
});

describe("shiftRecurrence", () => {
  it("returns the very rule for a one-off rule or no shift", () => {
    const none: Recurrence = { kind: "none" };
    const weekly: Recurrence = { kind: "weekly", days: [1], interval: 1 };
    expect(shiftRecurrence(none, 3)).toBe(none);
    expect(shiftRecurrence(weekly, 0)).toBe(weekly);
  });

  it.each<[Recurrence, number, Recurrence]>([
    [{ kind: "weekly", days: [1, 3], interval: 1 }, 1, { kind: "weekly", days: [2, 4], interval: 1 }],
    [{ kind: "weekly", days: [1], interval: 1 }, -1, { kind: "weekly", days: [0], interval: 1 }],
    [{ kind: "weekly", days: [6, 0], interval: 2 }, 9, { kind: "weekly", days: [1, 2], interval: 2 }],
    [
      { kind: "weekly", days: [2], interval: 1, until: "2026-03-31" },
      -15,
      { kind: "weekly", days: [1], interval: 1, until: "2026-03-16" },
    ],
    [{ kind: "daily", interval: 3, until: "2026-03-31" }, 2, { kind: "daily", interval: 3, until: "2026-04-02" }],
    [{ kind: "daily", interval: 3 }, 2, { kind: "daily", interval: 3 }],
  ])("%j moved %i days is %j", (rule, n, result) => {
    expect(recurrenceJson(shiftRecurrence(rule, n))).toBe(recurrenceJson(result));
  });

  it("leaves entries that are no weekday as they were", () => {
    const rule = { kind: "weekly", days: [1, 9], interval: 1 } as Recurrence;
    expect(shiftRecurrence(rule, 1)).toEqual({ kind: "weekly", days: [2, 9], interval: 1 });
  });
});

describe("readRule", () => {
  it.each<[unknown, unknown]>([
    [
      { kind: "daily", interval: 2.7 },
      { kind: "daily", step: 2, untilDay: Infinity },
    ],
    [
      { kind: "daily", interval: 0 },
      { kind: "daily", step: 1, untilDay: Infinity },
    ],
    [{ kind: "daily" }, { kind: "daily", step: 1, untilDay: Infinity }],
    [
      { kind: "daily", interval: "3" },
      { kind: "daily", step: 1, untilDay: Infinity },
    ],
    [
      { kind: "daily", interval: 1, until: "whenever" },
      { kind: "daily", step: 1, untilDay: Infinity },
    ],
    [
      { kind: "daily", interval: 1, until: "1970-01-03" },
      { kind: "daily", step: 1, untilDay: 2 },
    ],
    [
      { kind: "weekly", days: [0, 1, 1, 7, -1, 2.5, "3"], interval: 1 },
      { kind: "weekly", step: 1, untilDay: Infinity, offsets: [0, 6] },
    ],
    [{ kind: "weekly", days: [], interval: 1 }, { kind: "once" }],
    [{ kind: "weekly", days: "1,2", interval: 1 }, { kind: "once" }],
    [{ kind: "monthly", interval: 1 }, { kind: "once" }],
    [null, { kind: "once" }],
  ])("reads %j as %j", (stored, shape) => {
    expect(readRule(stored)).toEqual(shape);
  });
});
