import { describe, expect, it } from "vitest";
import { blurredDisc } from "./widgetGlow";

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
