import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { accents, contrastRatio } from "./colors";
import { themeColors, type ThemeColors } from "./themeColors";

const css = readFileSync(new URL("../app/index.css", import.meta.url), "utf8");

/** The custom properties declared in the first block whose selector is exactly `selector`. */
function block(selector: string): Record<string, string> {
  const at = css.indexOf(`${selector} {`);
  if (at < 0) throw new Error(`no ${selector} block`);
  const body = css.slice(css.indexOf("{", at) + 1, css.indexOf("}", at));
  return Object.fromEntries([...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

describe("colour tokens", () => {
  it.each([
    ["dark", "  :root"],
    ["light", '  :root[data-theme="light"]'],
  ] as const)("the %s set in the style sheet equals the table", (theme, selector) => {
    expect(block(selector)).toEqual(themeColors[theme]);
  });

  it("the accents in the style sheet equal the table", () => {
    const declared = Object.fromEntries(
      [...css.matchAll(/--color-(\w+):\s*(#[0-9a-f]+);/gi)].map((m) => [m[1], m[2].toLowerCase()]),
    );
    for (const [name, hex] of Object.entries(accents)) expect(declared[name], name).toBe(hex);
  });
});

/** `top` at `alpha` over an opaque `base`, as "#rrggbb". */
function over(top: string, alpha: number, base: string): string {
  const rgb = (hex: string) => {
    const h = hex.slice(1);
    const full = h.length === 3 ? h.replace(/./g, (d) => d + d) : h.slice(0, 6);
    return [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16));
  };
  const [a, b] = [rgb(top), rgb(base)];
  return `#${a
    .map((v, i) =>
      Math.round(v * alpha + b[i] * (1 - alpha))
        .toString(16)
        .padStart(2, "0"),
    )
    .join("")}`;
}

describe("texts in an accent colour", () => {
  // Each text with the backgrounds it is drawn on.
  const texts = [
    ["the editor's overlap notice", "--c-butter-fg", (t: ThemeColors) => [over(accents.butter, 0.1, t["--c-raised"])]],
    [
      "a done occurrence's summary",
      "--c-mint-fg",
      (t: ThemeColors) => [
        t["--c-bg"],
        t["--c-surface"],
        t["--c-hover"],
        over(accents.lavender, 0.15, t["--c-surface"]),
      ],
    ],
    ["a snackbar's action", "--c-lavender-fg", (t: ThemeColors) => [t["--c-raised"], t["--c-hover"]]],
  ] as const;
  it.each((["dark", "light"] as const).flatMap((theme) => texts.map((x) => [theme, ...x] as const)))(
    "%s: %s reads at 4.5:1 at least",
    (theme, _what, token, backgrounds) => {
      const colors = themeColors[theme];
      for (const bg of backgrounds(colors))
        expect(contrastRatio(colors[token], bg), `${colors[token]} on ${bg}`).toBeGreaterThanOrEqual(4.5);
    },
  );
});
