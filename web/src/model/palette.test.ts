import { describe, expect, it } from "vitest";
import { paletteColor, scheduleColors } from "./palette";

describe("paletteColor", () => {
  it.each([
    [0, "#E5484D"],
    [1, "#FF5A36"],
    [11, "#E93D82"],
    [12, "#E5484D"],
    [13, "#FF5A36"],
    [25, "#FF5A36"],
    [-1, "#E93D82"],
  ])("entry %i is %s", (index, hex) => {
    expect(paletteColor(index)).toBe(hex);
  });

  it("has twelve distinct colours in the documented order", () => {
    expect(scheduleColors.map((c) => c.id)).toEqual([
      "red",
      "coral",
      "orange",
      "yellow",
      "lime",
      "green",
      "teal",
      "cyan",
      "blue",
      "indigo",
      "violet",
      "pink",
    ]);
    expect(new Set(scheduleColors.map((c) => c.hex.toLowerCase())).size).toBe(12);
  });
});
