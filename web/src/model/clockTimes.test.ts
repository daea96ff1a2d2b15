import { describe, expect, it } from "vitest";
import { parseTimeText, timeMinutes, timeText } from "./clockTimes";

const hm = (h: number, min: number) => ({ h, min });

describe("parseTimeText", () => {
  it.each([
    ["9", hm(9, 0)],
    ["09", hm(9, 0)],
    ["9:30", hm(9, 30)],
    ["9.30", hm(9, 30)],
    ["9-30", hm(9, 30)],
    ["9h30", hm(9, 30)],
    ["9ч30", hm(9, 30)],
    ["9: 30", hm(9, 30)],
    ["0930", hm(9, 30)],
    ["9 am", hm(9, 0)],
    ["9pm", hm(21, 0)],
    ["9:30 PM", hm(21, 30)],
    ["9ч", hm(9, 0)],
    ["9ч.", hm(9, 0)],
    ["12 am", hm(0, 0)],
    ["12pm", hm(12, 0)],
    ["13 pm", hm(13, 0)],
    ["24:30", hm(0, 30)],
    [".375", hm(9, 0)],
    ["0.5", hm(12, 0)],
    [" 18:45 ", hm(18, 45)],
  ])("%j reads as %j", (text, time) => {
    expect(parseTimeText(text)).toEqual(time);
  });

  it.each(["930", "9.3", "9 : 30", "9:30:00", "25", "9:60", "1.5", "noon", "", "9:30  pm x"])(
    "%j does not read",
    (text) => {
      expect(parseTimeText(text)).toBeNull();
    },
  );
});

describe("timeMinutes", () => {
  it.each([
    ["00:00", 0],
    ["09:30", 570],
    ["23:59", 1439],
  ])("reads %j as %i", (value, minutes) => {
    expect(timeMinutes(value)).toBe(minutes);
  });

  // Only the stored form: typed forms go through parseTimeText.
  it.each([["24:00"], ["9:30"], ["12:60"], [""], [null], ["09:30 "], ["09-30"], ["٠٩:٣٠"]])(
    "takes %j for no time",
    (value) => {
      expect(timeMinutes(value)).toBeNull();
    },
  );
});

describe("timeText", () => {
  it.each([
    [0, "00:00"],
    [570, "09:30"],
    [1439, "23:59"],
    [1440, "00:00"],
    [-15, "23:45"],
    [89.6, "01:30"],
  ])("writes %d as %s", (minutes, text) => {
    expect(timeText(minutes)).toBe(text);
  });
});
