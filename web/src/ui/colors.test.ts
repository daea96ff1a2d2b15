import { describe, expect, it } from "vitest";
import {
  accents,
  contrastRatio,
  dimmedColor,
  firstTagColor,
  inkOnColor,
  inkWithTag,
  mutedTextOnColor,
  relativeLuminance,
  ringOnColor,
  textOnColor,
} from "./colors";
import { scheduleColors } from "../model/palette";

const WHITE = "#ffffff";
const INK = "#0a0a0a";

describe("textOnColor", () => {
  it("gives white only on indigo and violet of the palette", () => {
    const white = scheduleColors.filter((c) => textOnColor(c.hex) === WHITE).map((c) => c.id);
    expect(white).toEqual(["indigo", "violet"]);
    for (const c of scheduleColors) expect([WHITE, INK]).toContain(textOnColor(c.hex));
  });

  it.each([
    ["#000", WHITE, "three digits are doubled"],
    ["", WHITE, "empty is padded to black"],
    ["#fff", INK, "three-digit white"],
    [accents.lavender, INK, "the lavender accent"],
    ["3E63DD", WHITE, "no hash sign"],
    ["#3e63dd", WHITE, "lower case"],
    ["#zzzzzz", INK, "not hexadecimal: no luminance"],
    ["#1g1g1g", INK, "partly hexadecimal is not hexadecimal"],
    ["red", INK, "a colour name"],
  ])("%s → %s (%s)", (color, expected) => {
    expect(textOnColor(color)).toBe(expected);
  });

  it("reads five digits with a 0 appended and cuts longer texts to six", () => {
    // Padding goes on the right: "#30A46" is "#30A460", not "#030A46".
    expect(relativeLuminance("#30A46")).toBeCloseTo(relativeLuminance("#30A460"), 12);
    expect(relativeLuminance("#30A46")).not.toBeCloseTo(relativeLuminance("#030A46"), 3);
    expect(relativeLuminance("#ffffff80")).toBeCloseTo(1, 12);
  });
});

describe("relativeLuminance and contrastRatio", () => {
  it.each([
    ["#000000", 0],
    ["#ffffff", 1],
    ["#ff0000", 0.2126],
    ["#00ff00", 0.7152],
    ["#0000ff", 0.0722],
    // 0x80 = 128 is above the 0.04045 knee: ((128/255 + 0.055)/1.055)^2.4
    ["#808080", ((128 / 255 + 0.055) / 1.055) ** 2.4],
    // 0x0a = 10 is below it: linear part
    ["#0a0a0a", 10 / 255 / 12.92],
  ])("luminance of %s is %d", (color, expected) => {
    expect(relativeLuminance(color)).toBeCloseTo(expected, 10);
  });

  it("is symmetric and spans 1 to 21", () => {
    expect(contrastRatio("#000", "#fff")).toBeCloseTo(21, 10);
    expect(contrastRatio("#fff", "#000")).toBeCloseTo(21, 10);
    expect(contrastRatio("#3E63DD", "#3E63DD")).toBe(1);
    expect(contrastRatio("#fff", "#E5484D")).toBeCloseTo(contrastRatio("#E5484D", "#fff"), 12);
  });

  it("yields no number for text that is not hexadecimal", () => {
    expect(relativeLuminance("#xyz")).toBeNaN();
    expect(contrastRatio("#xyz", "#fff")).toBeNaN();
  });
});

describe("muted text and ring follow the text colour", () => {
  it.each(scheduleColors.map((c) => [c.id, c.hex] as const))("%s", (_id, hex) => {
    const white = textOnColor(hex) === WHITE;
    expect(mutedTextOnColor(hex)).toBe(white ? "rgb(255 255 255 / 0.82)" : "rgb(10 10 10 / 0.72)");
    expect(ringOnColor(hex)).toBe(white ? "0 0 0 1.5px rgb(255 255 255 / 0.9)" : "0 0 0 1.5px rgb(10 10 10 / 0.7)");
  });
});

describe("dimmed colours stand in for a saturate and brightness filter", () => {
  const ENDED = { saturation: 0.3, brightness: 0.8 };
  // The pixels Chromium paints for these fills through "saturate(0.3) brightness(0.8)".
  it.each([
    ["#3E63DD", "#47506d"],
    ["#FFC53D", "#ad9f7e"],
    ["#E5484D", "#724d4e"],
    ["#30A46C", "#577366"],
    ["#ffffff", "#cccccc"],
    ["#0a0a0a", "#080808"],
    ["#fff", "#cccccc"],
  ])("%s is painted as %s", (color, painted) => {
    expect(dimmedColor(color, ENDED)).toBe(painted);
  });

  it("works out no colour for texts it cannot read", () => {
    for (const color of ["red", "rgb(1 2 3)", "#12345", "#1234567", "#ggg", ""])
      expect(dimmedColor(color, ENDED)).toBeNull();
  });

  it("dims text, muted text and ring with the fill, and falls back to the filter for an unreadable colour", () => {
    const ink = inkOnColor("#3E63DD", ENDED);
    expect(ink).toEqual({
      fill: "#47506d",
      text: "#cccccc",
      muted: "rgb(204 204 204 / 0.82)",
      ring: "0 0 0 1.5px rgb(204 204 204 / 0.9)",
      filter: undefined,
    });
    expect(inkOnColor("#3E63DD")).toMatchObject({ fill: "#3E63DD", text: WHITE, filter: undefined });
    expect(inkOnColor("tomato", ENDED)).toMatchObject({ fill: "tomato", filter: "saturate(0.3) brightness(0.8)" });
  });

  it("dims a tag dot with its block, or leaves both to the filter when the tag colour is unreadable", () => {
    expect(inkWithTag("#3E63DD", "#ffffff", ENDED)).toEqual({ ink: inkOnColor("#3E63DD", ENDED), tag: "#cccccc" });
    const fallback = inkWithTag("#3E63DD", "tomato", ENDED);
    expect(fallback.tag).toBe("tomato");
    expect(fallback.ink).toMatchObject({ fill: "#3E63DD", text: WHITE, filter: "saturate(0.3) brightness(0.8)" });
    expect(inkWithTag("#3E63DD", "tomato", undefined)).toEqual({ ink: inkOnColor("#3E63DD"), tag: "tomato" });
  });
});

describe("firstTagColor", () => {
  const colors = { zeta: "#E5484D", alpha: "#0090FF", blank: "" };

  it.each([
    ["no tags", [], undefined],
    ["no coloured tag", ["x", "y"], undefined],
    ["the event's order wins over the map's", ["x", "alpha", "zeta"], "#0090FF"],
    ["the other order", ["zeta", "alpha"], "#E5484D"],
    ["an empty colour counts as none", ["blank", "zeta"], "#E5484D"],
    ["inherited keys are not colours", ["constructor", "toString", "alpha"], "#0090FF"],
  ])("%s", (_name, tags, expected) => {
    expect(firstTagColor(tags, colors)).toBe(expected);
  });

  it("survives an ill-shaped map or tag list", () => {
    expect(firstTagColor(["a"], null as unknown as Record<string, string>)).toBeUndefined();
    expect(firstTagColor("a" as unknown as string[], { a: "#fff" })).toBeUndefined();
  });
});
