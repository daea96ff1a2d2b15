import { enUS } from "date-fns/locale/en-US";
import { ru } from "date-fns/locale/ru";
import { describe, expect, it } from "vitest";
import { formatDate, formatDateTime } from "../../model/dates";
import type { Event } from "../../model/records";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { allTimeRange, stepStatsCursor, weekOrMonthRange } from "./statsPeriod";

requireTimeZone(TEST_ZONE);

const span = (r: { start: Date; end: Date }) => `${formatDateTime(r.start)}/${formatDateTime(r.end)}`;

describe("week and month", () => {
  it.each([
    ["week", 1, "2026-03-04T15:00", "2026-03-02T00:00/2026-03-09T00:00", "2–8 марта 2026"],
    ["week", 0, "2026-03-04T15:00", "2026-03-01T00:00/2026-03-08T00:00", "1–7 марта 2026"],
    ["month", 1, "2026-03-31T23:00", "2026-03-01T00:00/2026-04-01T00:00", "Март 2026"],
    ["month", 1, "2026-12-15T12:00", "2026-12-01T00:00/2027-01-01T00:00", "Декабрь 2026"],
  ] as const)("%s (week start %i) around %s", (kind, weekStart, cursor, range, label) => {
    const r = weekOrMonthRange(kind, at(cursor), weekStart, ru);
    expect([span(r), r.label]).toEqual([range, label]);
  });

  it.each([
    ["month", "2026-03-31T10:00", -1, "2026-02-28"],
    ["month", "2024-01-31T10:00", 1, "2024-02-29"],
    ["week", "2026-03-04T10:00", 1, "2026-03-11"],
  ] as const)("%s from %s by %i lands on %s", (kind, cursor, count, day) => {
    expect(formatDate(stepStatsCursor(kind, at(cursor), count))).toBe(day);
  });
});

describe("all time", () => {
  const now = at("2026-03-04T10:00");
  const e = (fields: Partial<Event>) => makeEvent({ id: String(Math.random()), ...fields });

  it.each<[string, Event[], string, string]>([
    ["no event: today and four weeks", [], "2026-03-04T00:00/2026-04-01T00:00", "4 мар. 2026 – 31 мар. 2026"],
    [
      "an event in a past year starts the range on its day",
      [e({ start: "2023-07-09T18:30", end: "2023-07-09T19:30" })],
      "2023-07-09T00:00/2026-04-01T00:00",
      "9 июл. 2023 – 31 мар. 2026",
    ],
    [
      "a one-off far ahead ends it",
      [
        e({ start: "2026-06-10T09:00", end: "2026-06-10T12:00" }),
        e({ start: "2026-03-04T09:00", end: "2026-03-04T10:00" }),
      ],
      "2026-03-04T00:00/2026-06-10T12:00",
      "4 мар. 2026 – 10 июн. 2026",
    ],
    [
      "a series ends the day after its until",
      [
        e({
          start: "2026-03-02T09:00",
          end: "2026-03-02T10:00",
          recurrence: { kind: "daily", interval: 1, until: "2026-05-20" },
        }),
      ],
      "2026-03-02T00:00/2026-05-21T00:00",
      "2 мар. 2026 – 20 мая 2026",
    ],
    [
      "an open series adds nothing beyond four weeks",
      [
        e({
          start: "2026-03-02T09:00",
          end: "2026-03-02T10:00",
          recurrence: { kind: "weekly", days: [1], interval: 1 },
        }),
      ],
      "2026-03-02T00:00/2026-04-01T00:00",
      "2 мар. 2026 – 31 мар. 2026",
    ],
  ])("%s", (_case, events, range, label) => {
    const r = allTimeRange(events, now, ru);
    expect([span(r), r.label]).toEqual([range, label]);
  });

  it("labels in English too", () => {
    expect(allTimeRange([], now, enUS).label).toBe("4 Mar 2026 – 31 Mar 2026");
  });
});
