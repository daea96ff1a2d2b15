import { enUS, ru } from "date-fns/locale";
import { describe, expect, it } from "vitest";
import { formatDate, formatDateTime } from "../../model/dates";
import { at } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { capitalizeFirst, monthGrid, periodTitle, stepPeriod, weekRange } from "./periodFunctions";

requireTimeZone(TEST_ZONE);

describe("stepPeriod", () => {
  const cases: Array<[view: string, from: string, count: number, to: string]> = [
    ["today", "2026-03-02T10:15", 1, "2026-03-03T10:15"],
    ["today", "2026-03-01T10:15", -1, "2026-02-28T10:15"],
    ["home", "2026-12-31T23:00", 1, "2027-01-01T23:00"],
    ["week", "2026-03-02T10:15", 1, "2026-03-09T10:15"],
    ["agenda", "2026-03-02T10:15", -1, "2026-02-23T10:15"],
    ["month", "2026-01-31T09:00", 1, "2026-02-28T09:00"],
    ["month", "2028-01-31T09:00", 1, "2028-02-29T09:00"],
    ["month", "2026-03-31T09:00", -1, "2026-02-28T09:00"],
    ["month", "2026-12-15T09:00", 1, "2027-01-15T09:00"],
  ];
  it.each(cases)("%s from %s by %i gives %s", (view, from, count, to) => {
    expect(formatDateTime(stepPeriod(view, at(from), count))).toBe(to);
  });
});

describe("weekRange", () => {
  const cases: Array<[moment: string, weekStart: number, start: string, end: string]> = [
    // Wednesday 4 March 2026
    ["2026-03-04T15:30", 1, "2026-03-02", "2026-03-08"],
    ["2026-03-04T15:30", 0, "2026-03-01", "2026-03-07"],
    // the first day of the week itself, at midnight
    ["2026-03-02T00:00", 1, "2026-03-02", "2026-03-08"],
    ["2026-03-01T00:00", 0, "2026-03-01", "2026-03-07"],
    // Sunday with weeks from Monday belongs to the week before
    ["2026-03-08T23:59", 1, "2026-03-02", "2026-03-08"],
    // an unknown stored value counts as Monday
    ["2026-03-04T15:30", 7, "2026-03-02", "2026-03-08"],
    // across the year
    ["2027-01-01T12:00", 1, "2026-12-28", "2027-01-03"],
  ];
  it.each(cases)("%s with weekStart %i runs %s to %s", (moment, weekStart, start, end) => {
    const r = weekRange(at(moment), weekStart);
    expect(formatDateTime(r.start)).toBe(`${start}T00:00`);
    expect(formatDate(r.end)).toBe(end);
    expect([r.end.getHours(), r.end.getMinutes(), r.end.getSeconds(), r.end.getMilliseconds()]).toEqual([
      23, 59, 59, 999,
    ]);
  });
});

describe("monthGrid", () => {
  const cases: Array<[moment: string, weekStart: number, first: string, last: string]> = [
    // June 2026 begins on a Monday: the grid starts on it and ends in July
    ["2026-06-17T12:00", 1, "2026-06-01", "2026-07-12"],
    ["2026-06-17T12:00", 0, "2026-05-31", "2026-07-11"],
    // March 2026 begins on a Sunday
    ["2026-03-31T23:59", 1, "2026-02-23", "2026-04-05"],
    ["2026-03-01T00:00", 0, "2026-03-01", "2026-04-11"],
  ];
  it.each(cases)("%s with weekStart %i spans %s to %s", (moment, weekStart, first, last) => {
    const grid = monthGrid(at(moment), weekStart);
    expect(grid).toHaveLength(42);
    expect(formatDate(grid[0])).toBe(first);
    expect(formatDate(grid[41])).toBe(last);
    // consecutive midnights
    for (let i = 1; i < grid.length; i++) {
      expect(grid[i].getHours()).toBe(0);
      expect(Math.round((grid[i].getTime() - grid[i - 1].getTime()) / 86_400_000)).toBe(1);
    }
  });
});

describe("periodTitle", () => {
  const cases: Array<[view: string, moment: string, weekStart: number, russian: string, english: string]> = [
    ["month", "2026-12-05T10:00", 1, "Декабрь 2026", "December 2026"],
    ["month", "2026-05-20T10:00", 1, "Май 2026", "May 2026"],
    ["week", "2026-12-16T10:00", 1, "14–20 декабря 2026", "14–20 December 2026"],
    ["week", "2026-03-31T10:00", 1, "30 мар. – 5 апр. 2026", "30 Mar – 5 Apr 2026"],
    ["week", "2026-12-31T10:00", 1, "28 дек. 2026 – 3 янв. 2027", "28 Dec 2026 – 3 Jan 2027"],
    ["week", "2026-12-31T10:00", 0, "27 дек. 2026 – 2 янв. 2027", "27 Dec 2026 – 2 Jan 2027"],
    ["today", "2026-12-16T10:00", 1, "Среда, 16 декабря", "Wednesday, 16 December"],
    ["agenda", "2026-03-02T10:00", 1, "Понедельник, 2 марта", "Monday, 2 March"],
  ];
  it.each(cases)("%s of %s (weekStart %i)", (view, moment, weekStart, russian, english) => {
    expect(periodTitle(view, at(moment), weekStart, ru)).toBe(russian);
    expect(periodTitle(view, at(moment), weekStart, enUS)).toBe(english);
  });
});

describe("capitalizeFirst", () => {
  it.each([
    ["среда", "Среда"],
    ["ёлка", "Ёлка"],
    ["", ""],
    ["1 мая", "1 мая"],
  ])("%j → %j", (text, expected) => {
    expect(capitalizeFirst(text)).toBe(expected);
  });
});
