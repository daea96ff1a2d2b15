import { describe, expect, it } from "vitest";
import {
  formatDate,
  formatDateTime,
  formatTime,
  formatTimeRange,
  minutesOfDay,
  parseDate,
  parseDateTime,
  roundToStep,
  shiftDate,
  wallClockOf,
} from "./dates";
import { TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(TEST_ZONE);

const at = (h: number, m: number) => new Date(2026, 2, 2, h, m);

// Texts that are no real local date-time.
const UNREADABLE = [
  "2026-02-29T10:00", // not a leap year
  "2026-03-01 10:00",
  "2026-13-01T10:00",
  "2026-04-31T10:00",
  "2026-03-01T24:00",
  "2026-03-01T10:60",
  "2026-3-1T9:30",
  "2026-03-01T10:00:00",
  "1900-02-29T10:00", // a century without a leap day
  "2026-03-01T1a:00",
  "2026-03-01T10:0 ",
  "+026-03-01T10:00",
  "2026+03-01T10:00",
  "2026-03-01t10:00",
  "2026-03-01T10-00",
  "２０２６-03-01T10:00", // digits of another script
  "",
  "garbage",
];

describe("parseDateTime", () => {
  it.each([
    ["2026-03-02T09:30", new Date(2026, 2, 2, 9, 30)],
    ["2024-02-29T23:59", new Date(2024, 1, 29, 23, 59)],
    ["2000-02-29T12:00", new Date(2000, 1, 29, 12, 0)], // a leap century
    [
      "0099-01-01T00:00",
      (() => {
        const d = new Date(0);
        d.setFullYear(99, 0, 1);
        d.setHours(0, 0, 0, 0);
        return d;
      })(),
    ],
  ])("reads %s as local time", (text, moment) => {
    expect(parseDateTime(text).getTime()).toBe(moment.getTime());
  });

  it.each(UNREADABLE)("gives an invalid moment for %j", (text) => {
    expect(Number.isNaN(parseDateTime(text).getTime())).toBe(true);
  });

  it("gives an invalid moment for a value that is no text at all", () => {
    expect(Number.isNaN(parseDateTime(null as unknown as string).getTime())).toBe(true);
  });

  it("round-trips through formatDateTime", () => {
    for (const text of ["2026-03-02T09:30", "1999-12-31T23:59", "2026-10-25T02:30"]) {
      expect(formatDateTime(parseDateTime(text))).toBe(text);
    }
  });
});

describe("wallClockOf", () => {
  // The wall clock as UTC milliseconds, by the Date object's own calendar.
  const utc = (y: number, mo: number, d: number, h: number, mi: number) => {
    const t = new Date(0);
    t.setUTCFullYear(y, mo, d);
    t.setUTCHours(h, mi, 0, 0);
    return t.getTime();
  };
  it.each([
    ["2026-03-02T09:30", utc(2026, 2, 2, 9, 30)],
    ["2024-02-29T23:59", utc(2024, 1, 29, 23, 59)],
    ["2000-02-29T12:00", utc(2000, 1, 29, 12, 0)],
    ["2100-03-01T00:00", utc(2100, 2, 1, 0, 0)],
    ["1969-12-31T23:59", utc(1969, 11, 31, 23, 59)],
    ["1600-02-29T06:15", utc(1600, 1, 29, 6, 15)],
    ["0099-01-01T00:00", utc(99, 0, 1, 0, 0)],
    ["0000-03-01T00:00", utc(0, 2, 1, 0, 0)],
    ["0000-01-01T00:00", utc(0, 0, 1, 0, 0)],
    ["9999-12-31T23:59", utc(9999, 11, 31, 23, 59)],
  ])("reads %s", (text, wall) => {
    expect(wallClockOf(text)).toBe(wall);
  });

  it.each(UNREADABLE)("is NaN for %j", (text) => {
    expect(wallClockOf(text)).toBeNaN();
  });
});

describe("parseDate and formatDate", () => {
  it("reads a date as 00:00 local on that day", () => {
    expect(parseDate("2026-03-01").getTime()).toBe(new Date(2026, 2, 1).getTime());
  });

  it.each(["2026-02-30", "2026-03-01T00:00", "26-03-01", ""])("rejects %j", (text) => {
    expect(Number.isNaN(parseDate(text).getTime())).toBe(true);
  });

  it("formats the local day, zero-padded", () => {
    expect(formatDate(new Date(2026, 0, 5, 23, 59))).toBe("2026-01-05");
  });

  it("refuses to format an invalid moment", () => {
    const bad = new Date(Number.NaN);
    expect(() => formatDate(bad)).toThrow(RangeError);
    expect(() => formatDateTime(bad)).toThrow(RangeError);
    expect(() => formatTime(bad, "24")).toThrow(RangeError);
    expect(() => formatTimeRange(bad, at(1, 0), "12")).toThrow(RangeError);
  });
});

describe("clock texts", () => {
  it.each([
    [14, 5, "24", "14:05"],
    [14, 5, "12", "2:05 PM"],
    [0, 30, "24", "00:30"],
    [0, 30, "12", "12:30 AM"],
    [0, 0, "12", "12:00 AM"],
    [12, 0, "12", "12:00 PM"],
    [9, 7, "anything", "9:07 AM"],
  ])("%i:%i in the %s form is %s", (h, m, form, text) => {
    expect(formatTime(at(h, m), form)).toBe(text);
  });

  it.each([
    [[11, 30], [12, 15], "12", "11:30 AM–12:15 PM"],
    [[12, 0], [13, 0], "12", "12:00–1:00 PM"],
    [[9, 0], [10, 30], "12", "9:00–10:30 AM"],
    [[11, 30], [13, 0], "12", "11:30 AM–1:00 PM"],
    [[9, 5], [17, 0], "24", "09:05–17:00"],
  ])("range %j to %j in the %s form is %s", (s, e, form, text) => {
    expect(formatTimeRange(at(s[0], s[1]), at(e[0], e[1]), form)).toBe(text);
  });

  it("counts minutes of the day", () => {
    expect(minutesOfDay(at(13, 45))).toBe(825);
  });
});

describe("roundToStep", () => {
  it.each([
    [7, 15, 0],
    [7.5, 15, 15],
    [22, 15, 15],
    [22.5, 15, 30],
    [-7.5, 15, -0],
    [-8, 15, -15],
    [44, 30, 30],
    [45, 30, 60],
  ])("%d to a step of %d is %d", (value, step, result) => {
    expect(roundToStep(value, step)).toBe(result);
  });

  it("leaves the value alone for a step that is not positive", () => {
    expect(roundToStep(7, 0)).toBe(7);
    expect(roundToStep(7, -5)).toBe(7);
  });
});

describe("shiftDate", () => {
  it.each([
    ["2026-02-27", 2, "2026-03-01"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2026-01-01", -1, "2025-12-31"],
    ["2026-03-29", 0, "2026-03-29"],
    ["2026-03-04", 400, "2027-04-08"],
  ])("%s moved %i days is %s", (text, n, result) => {
    expect(shiftDate(text, n)).toBe(result);
  });

  it("hands an unreadable text back unchanged", () => {
    expect(shiftDate("someday", 3)).toBe("someday");
  });
});
