import { describe, expect, it } from "vitest";
import {
  excelSerialToDateTime,
  makeDateParts,
  parseDateText,
  provesMonthFirst,
  parseDateTimeText,
  parseTimeRange,
} from "./importDates";

const hm = (h: number, min: number) => ({ h, min });
const ymd = (y: number, m: number, d: number) => ({ y, m, d });

describe("makeDateParts", () => {
  it.each([
    [[2026, 2, 28], ymd(2026, 2, 28)],
    [[26, 10, 27], ymd(2026, 10, 27)],
    [[2024, 2, 29], ymd(2024, 2, 29)],
    [[2026, 2, 29], null],
    [[2026, 2, 31], null],
    [[2026, 13, 1], null],
    [[2026, 0, 1], null],
    [[2026, 1, 0], null],
    [[2026, 1.5, 1], null],
  ])("%j gives %j", ([y, m, d], parts) => {
    expect(makeDateParts(y, m, d)).toEqual(parts);
  });
});

describe("excelSerialToDateTime", () => {
  it.each([
    [1, ymd(1899, 12, 31), hm(0, 0)],
    [2, ymd(1900, 1, 1), hm(0, 0)],
    [46083.375, ymd(2026, 3, 2), hm(9, 0)],
    [46083.99999, ymd(2026, 3, 2), hm(0, 0)], // rounds to 1440 minutes: same date, 00:00
    [46083.5104166, ymd(2026, 3, 2), hm(12, 15)],
  ])("%d is %j %j", (serial, date, time) => {
    expect(excelSerialToDateTime(serial)).toEqual({ date, time });
  });

  it("answers null for what is no number", () => {
    expect(excelSerialToDateTime(Number.NaN)).toBeNull();
    expect(excelSerialToDateTime(Number.POSITIVE_INFINITY)).toBeNull();
  });
});

describe("parseDateText", () => {
  it.each([
    ["2026-10-27", ymd(2026, 10, 27)],
    ["2026.10.27", ymd(2026, 10, 27)],
    ["2026/1/5", ymd(2026, 1, 5)],
    ["2026-10-27 09:00:00", ymd(2026, 10, 27)],
    ["27.10.2026", ymd(2026, 10, 27)],
    ["27.10.26", ymd(2026, 10, 27)],
    ["27/10/2026", ymd(2026, 10, 27)],
    ["27-10-2026", ymd(2026, 10, 27)],
    ["1.2-2025", ymd(2025, 2, 1)],
    ["27.10", ymd(2030, 10, 27)],
    ["12.05", ymd(2030, 5, 12)],
    ["27 октября 2026", ymd(2026, 10, 27)],
    ["1 мая 2026 г.", ymd(2026, 5, 1)],
    ["1 мая 2026 г", ymd(2026, 5, 1)],
    ["27 окт.", ymd(2030, 10, 27)],
    ["1 May 2026", ymd(2026, 5, 1)],
    ["3 Sept", ymd(2030, 9, 3)],
    ["5 сентября", ymd(2030, 9, 5)],
    ["  7 Ёлки? ", null],
    ["46083", ymd(2026, 3, 2)],
    ["46083.75", ymd(2026, 3, 2)],
    ["31.02.2026", null],
    ["2026-13-01", null],
    ["March 7", null],
    ["7 lunes 2026", null],
    ["7 marzo 2026", ymd(2026, 3, 7)], // any word with a listed stem
    ["27.10.20261", ymd(2030, 10, 27)],
    ["123456", null],
    ["", null],
    ["   ", null],
  ])("%j reads as %j", (text, parts) => {
    expect(parseDateText(text, 2030)).toEqual(parts);
  });

  it("takes the current year when none is given", () => {
    expect(parseDateText("27.10")?.y).toBe(new Date().getFullYear());
  });

  it("reads the month first only when asked", () => {
    expect(parseDateText("7/4/2009", 2030, true)).toEqual(ymd(2009, 7, 4));
    expect(parseDateText("2/14/2009", 2030, true)).toEqual(ymd(2009, 2, 14));
    expect(parseDateText("2/14/2009", 2030)).toBeNull();
    expect(parseDateText("2009-02-14", 2030, true)).toEqual(ymd(2009, 2, 14));
    expect(parseDateText("14 февраля", 2030, true)).toEqual(ymd(2030, 2, 14));
  });
});

describe("provesMonthFirst", () => {
  it.each<[string, string[], boolean]>([
    ["a Yahoo export", ["7/4/2009", "2/14/2009", "12/25/2009", ""], true],
    ["date-times, one with a day above 12", ["3/4/2009 9:00", "3/17/2009 10:30"], true],
    ["only values that read both ways", ["7/4/2009", "3/4/2009", "12/12/2009"], false],
    ["a first number above 12 anywhere", ["2/14/2009", "13/02/2009"], false],
    ["day-first Russian dates", ["01.09.2026", "15.09.2026"], false],
    ["a second number above 12 that is no date", ["9.45", "10.05"], false],
    ["hours typed into the date column", ["01-04", "13-16"], false],
    ["year-first dates and words", ["2026-02-14", "завтра"], false],
  ])("%s: %j gives %s", (_, values, monthFirst) => {
    expect(provesMonthFirst(values, 2030)).toBe(monthFirst);
  });
});

describe("parseTimeRange", () => {
  it.each([
    ["9:00-10:30", [hm(9, 0), hm(10, 30)]],
    ["9:00 – 10:30", [hm(9, 0), hm(10, 30)]],
    ["9:00—10:30", [hm(9, 0), hm(10, 30)]],
    ["9 - 10", [hm(9, 0), hm(10, 0)]],
    ["9 до 10", [hm(9, 0), hm(10, 0)]],
    ["10:00-9:00", [hm(10, 0), hm(9, 0)]],
    ["9-10", [hm(9, 10), null]],
    ["14:00", [hm(14, 0), null]],
    ["11:15:00", [hm(11, 15), null]],
    ["9:30:00 pm", [hm(21, 30), null]],
    ["11:15:00-12:50:00", [hm(11, 15), hm(12, 50)]],
    ["11:15:00 – 12:50", [hm(11, 15), hm(12, 50)]],
  ])("%j reads as %j", (text, range) => {
    expect(parseTimeRange(text)).toEqual(range);
  });

  it.each(["9:00-", "с 9 до 10", "9-10-11", "a - b", "", "11:15:60", "11:15:0", "11:15:00:00", "25:00:00"])(
    "%j does not read",
    (text) => {
      expect(parseTimeRange(text)).toBeNull();
    },
  );
});

describe("parseDateTimeText", () => {
  it.each([
    ["27.10.2026 9:00", ymd(2026, 10, 27), hm(9, 0)],
    ["2026-10-27T09:00", ymd(2026, 10, 27), hm(9, 0)],
    ["27 октября 2026, 9:00", ymd(2026, 10, 27), hm(9, 0)],
    ["27.10.2026 9.15 PM", ymd(2026, 10, 27), hm(21, 15)],
    ["46083.375", ymd(2026, 3, 2), hm(9, 0)],
    // Exports write times with seconds; they are dropped.
    ["2026-10-27 09:00:00", ymd(2026, 10, 27), hm(9, 0)],
    ["27.10.2026 11:15:59", ymd(2026, 10, 27), hm(11, 15)],
    ["27.10.2026 9:30:00 PM", ymd(2026, 10, 27), hm(21, 30)],
    ["27.10.2026 11:15:60", ymd(2026, 10, 27), null],
    ["27.10.2026", ymd(2026, 10, 27), null],
    ["27.10 25:00", ymd(2030, 10, 27), null],
  ])("%j reads as %j %j", (text, date, time) => {
    expect(parseDateTimeText(text, 2030)).toEqual({ date, time });
  });

  it.each(["tomorrow 9:00", "", "9:00"])("%j does not read", (text) => {
    expect(parseDateTimeText(text, 2030)).toBeNull();
  });
});
