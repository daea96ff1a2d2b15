import { describe, expect, it } from "vitest";
import { blurredDisc, engineBlurDeviation, glow } from "./glow";

describe("the blurred disc's fall-off", () => {
  it.each([
    // At the centre the Gaussian's share of the disc is 1 − e^(−a²/2σ²).
    { r: 0, radius: 64, sigma: 40, value: 1 - Math.exp(-(64 ** 2) / (2 * 40 ** 2)) },
    { r: 0, radius: 10, sigma: 30, value: 1 - Math.exp(-(10 ** 2) / (2 * 30 ** 2)) },
    // A slight blur: full inside, half on the edge, nothing outside.
    { r: 30, radius: 64, sigma: 1, value: 1 },
    { r: 64, radius: 64, sigma: 1, value: 0.5 },
    { r: 70, radius: 64, sigma: 1, value: 0 },
    // Past the disc by three deviations and more.
    { r: 184, radius: 64, sigma: 40, value: 0 },
    { r: 400, radius: 64, sigma: 40, value: 0 },
  ])("at $r px from a $radius px disc under σ $sigma: $value", ({ r, radius, sigma, value }) => {
    expect(blurredDisc(r, radius, sigma)).toBeCloseTo(value, 2);
  });

  it("falls off steadily", () => {
    const values = Array.from({ length: 25 }, (_, i) => blurredDisc(i * 8, 64, 40));
    for (let i = 1; i < values.length; i++) expect(values[i]).toBeLessThan(values[i - 1]);
  });
});

describe("a glow's box", () => {
  it.each([
    // The widget's: a blur of 40 px is drawn with a deviation of 37.5.
    { blur: 40, sigma: 37.5 },
    // Tailwind's blur-3xl: three box blurs 120 px wide.
    { blur: 64, sigma: 60 },
  ])("a blur of $blur px has the deviation $sigma", ({ blur, sigma }) => {
    expect(engineBlurDeviation(blur)).toBe(sigma);
  });

  it.each([
    { from: "left" as const, other: "right" },
    { from: "right" as const, other: "left" },
  ])("is centred on the disc, placed from the $from", ({ from, other }) => {
    const style = glow({ radius: 96, blur: 64, opacity: 0.25, centre: { x: 56, y: 32 }, from })("#123456");
    // 96 px of disc and three deviations of 60 px past it.
    expect(style).toMatchObject({ [from]: 56 - 276, top: 32 - 276, width: 552, height: 552, "--glow": "#123456" });
    expect(style).not.toHaveProperty(other);
    expect(style.backgroundImage).toMatch(
      /^radial-gradient\(circle 276px at center, color-mix\(in srgb, var\(--glow\) 18\.05%, transparent\) 0px, /,
    );
  });
});
