import { beforeAll, describe, expect, it } from "vitest";
import { formatDate } from "../../model/dates";
import { at } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import {
  calendarDays,
  clampStepper,
  cleanTag,
  dayOfText,
  displayTime,
  isBeforeDay,
  movedFocus,
  nearestSlotIndex,
  quarterHourTimes,
  readTypedTime,
  splitTyped,
  stepperValueOf,
  tagQuery,
  tagSuggestions,
  withTag,
} from "./controlText";

beforeAll(() => requireTimeZone(TEST_ZONE));

describe("times", () => {
  it("lists the 96 quarter hours", () => {
    expect(quarterHourTimes).toHaveLength(96);
    expect([quarterHourTimes[0], quarterHourTimes[37], quarterHourTimes[95]]).toEqual(["00:00", "09:15", "23:45"]);
  });

  it.each([
    ["09:10", "09:15"],
    ["09:07", "09:00"],
    ["09:08", "09:15"],
    ["23:53", "00:00"],
    ["garbage", "00:00"],
  ])("centres %s on the slot %s", (value, slot) => {
    expect(quarterHourTimes[nearestSlotIndex(value)]).toBe(slot);
  });

  it.each([
    ["0930", "09:30"],
    ["9", "09:00"],
    ["9:5", null],
    ["9.30", "09:30"],
    ["2:30 pm", "14:30"],
    ["12am", "00:00"],
    ["24", "00:00"],
    ["25", null],
    ["12:75", null],
    ["abc", null],
    ["", null],
  ])("reads the typed time %j as %j", (typed, expected) => {
    expect(readTypedTime(typed)).toBe(expected);
  });

  it.each([
    ["14:30", "24", "14:30"],
    ["14:30", "12", "2:30 PM"],
    ["09:00", "12", "9:00 AM"],
    ["00:15", "12", "12:15 AM"],
    ["25:00", "24", "25:00"],
  ])("shows %s in the %s-hour format as %s", (value, format, shown) => {
    expect(displayTime(value, format)).toBe(shown);
  });
});

describe("numbers", () => {
  it.each([
    [0, 1, 365, 1],
    [Number.NaN, 1, 365, 1],
    [400, 1, 365, 365],
    [-3, 1, 365, 1],
    [2.6, 1, 365, 3],
    [0, 5, 10, 5],
    [12, 5, 10, 10],
  ])("clamps %d within %d..%d to %d", (n, min, max, expected) => {
    expect(clampStepper(n, min, max)).toBe(expected);
  });

  it.each([
    ["", 1],
    ["0", 1],
    ["400", 365],
    ["1a2", 12],
    ["-5", 5],
    ["abc", 1],
  ])("reads the typed text %j as %d", (text, expected) => {
    expect(stepperValueOf(text, 1, 365)).toBe(expected);
  });
});

describe("calendar", () => {
  const days = (month: string, weekStart: number) => calendarDays(at(month), weekStart).map(formatDate);

  it("starts on the first day of the week that holds the 1st, for 42 days", () => {
    const monday = days("2026-04-15", 1);
    expect([monday[0], monday[41]]).toEqual(["2026-03-30", "2026-05-10"]);
    const sunday = days("2026-04-15", 0);
    expect([sunday[0], sunday[41]]).toEqual(["2026-03-29", "2026-05-09"]);
  });

  it("shows six weeks also for a month that begins on the first day of the week", () => {
    const june = days("2026-06-01", 1);
    expect([june.length, june[0], june[41]]).toEqual([42, "2026-06-01", "2026-07-12"]);
  });

  it.each([
    ["2026-02-28", "ArrowDown", "2026-03-07"],
    ["2026-03-01", "ArrowLeft", "2026-02-28"],
    ["2026-03-01", "ArrowUp", "2026-02-22"],
    ["2026-01-31", "PageDown", "2026-02-28"],
    ["2028-01-31", "PageDown", "2028-02-29"],
    ["2026-03-31", "PageUp", "2026-02-28"],
    ["2026-03-31", "ArrowRight", "2026-04-01"],
  ])("moves the focus from %s with %s to %s", (from, key, to) => {
    expect(formatDate(movedFocus(at(from), key)!)).toBe(to);
  });

  it("ignores other keys and compares with the start of min's day", () => {
    expect(movedFocus(at("2026-03-01"), "Home")).toBeNull();
    expect(isBeforeDay(at("2026-03-01"), at("2026-03-02T15:00"))).toBe(true);
    expect(isBeforeDay(at("2026-03-02"), at("2026-03-02T15:00"))).toBe(false);
    expect(isBeforeDay(at("2026-03-01"), null)).toBe(false);
  });

  it.each([["2025-02-30"], ["2025-13-01"], ["5.3.2025"], ["2025-2-3"]])("reads %s as no day", (text) => {
    expect(dayOfText(text)).toBeNull();
  });
});

describe("tags", () => {
  it.each([
    ["  #Sport ", "sport"],
    ["##a", "#a"],
    ["", ""],
  ])("queries %j as %j", (text, query) => {
    expect(tagQuery(text)).toBe(query);
  });

  it.each([
    [" #yoga ", "yoga"],
    ["a,b", "ab"],
    ["# x", "x"],
    ["#", ""],
  ])("cleans %j to %j", (text, tag) => {
    expect(cleanTag(text)).toBe(tag);
  });

  it("adds a clean new tag, and keeps the very list for a blank or existing one, case counting", () => {
    const list = ["Sport"];
    expect(withTag(list, "#sport")).toEqual(["Sport", "sport"]);
    expect(withTag(list, "Sport")).toBe(list);
    expect(withTag(list, " , ")).toBe(list);
  });

  it("adds each piece before the last comma and keeps the rest typed", () => {
    expect(splitTyped(["a"], "b, c,#d , e")).toEqual({ list: ["a", "b", "c", "d"], rest: " e" });
    const list = ["a"];
    expect(splitTyped(list, "plain")).toEqual({ list, rest: "plain" });
  });

  const counts: [string, number][] = [
    ["travel", 9],
    ["Art", 7],
    ["sport", 5],
    ["start", 4],
    ["last", 3],
    ["s1", 1],
    ["s2", 1],
    ["s3", 1],
    ["s4", 1],
    ["s5", 1],
    ["s6", 1],
  ];

  it("puts tags starting with the query before those merely containing it, at most eight", () => {
    expect(tagSuggestions(counts, [], "ar").map(([t]) => t)).toEqual(["Art", "start"]);
    expect(tagSuggestions(counts, ["sport"], "s").map(([t]) => t)).toEqual([
      "start",
      "s1",
      "s2",
      "s3",
      "s4",
      "s5",
      "s6",
      "last",
    ]);
  });

  it("offers the first eight open tags for an empty query", () => {
    expect(tagSuggestions(counts, ["travel"], "").map(([t]) => t)).toEqual([
      "Art",
      "sport",
      "start",
      "last",
      "s1",
      "s2",
      "s3",
      "s4",
    ]);
  });
});
