import { describe, expect, it } from "vitest";
import { fromHourOptions, toHourOptions } from "./weekHours";

const labels = (o: { label: string }[]) => o.map((x) => x.label);

describe("week hours", () => {
  it.each([
    ["end 24: From offers the whole 00:00 to 12:00", fromHourOptions(24), "00:00", "12:00", 13],
    ["end 14: From stops at 10:00", fromHourOptions(14), "00:00", "10:00", 11],
    ["end 12: From stops at 08:00", fromHourOptions(12), "00:00", "08:00", 9],
    ["start 0: To offers the whole 12:00 to 24:00", toHourOptions(0), "12:00", "24:00", 13],
    ["start 10: To begins at 14:00", toHourOptions(10), "14:00", "24:00", 11],
    ["start 12: To begins at 16:00", toHourOptions(12), "16:00", "24:00", 9],
  ])("%s", (_name, options, first, last, count) => {
    expect(labels(options)[0]).toBe(first);
    expect(labels(options).at(-1)).toBe(last);
    expect(options).toHaveLength(count);
  });
});
