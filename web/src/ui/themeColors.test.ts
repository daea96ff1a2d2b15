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

/** The opacity of a "#rrggbbaa" colour. */
const glassAlpha = (c: ThemeColors) => parseInt(c["--c-glass-soft"].slice(7, 9), 16) / 255;

describe("quiet texts that say something", () => {
  // Each text in the subtle colour with the backgrounds it is drawn on: its
  // card or panel, the row it sits in when hovered, tints blended over them.
  const t = (name: keyof ThemeColors) => (c: ThemeColors) => c[name];
  const texts: readonly (readonly [string, readonly ((c: ThemeColors) => string)[]])[] = [
    ["Statistics' card hints", [t("--c-surface")]],
    ["a schedule card's unmarked count", [t("--c-surface")]],
    ["Home's side notes and the focus round", [t("--c-surface")]],
    ["the recovery screen's path and note", [t("--c-surface"), t("--c-raised")]],
    ["weekend names in Week and Month", [t("--c-bg"), t("--c-hover")]],
    ["a day number outside the month", [(c) => over(c["--c-glass-soft"].slice(0, 7), glassAlpha(c), c["--c-bg"])]],
    ["the sidebar's key numbers and hidden layers", [t("--c-bg"), t("--c-hover")]],
    ["a layer's tooltip action", [t("--c-raised")]],
    ["the Links section count", [t("--c-bg")]],
    ["placeholders of inputs and pickers", [t("--c-surface"), t("--c-raised"), t("--c-bg")]],
    ["the palette's group names and past hints", [t("--c-raised"), t("--c-hover")]],
    ["the date picker's weekends and other months", [t("--c-raised"), t("--c-hover")]],
    ["the free-time dialog's hours", [t("--c-raised")]],
    ["a skipped import column", [t("--c-surface"), t("--c-raised")]],
    ["a done task in a note", [t("--c-bg")]],
  ];
  it.each((["dark", "light"] as const).flatMap((theme) => texts.map((x) => [theme, ...x] as const)))(
    "%s: %s reads at 4.5:1 at least",
    (theme, _what, backgrounds) => {
      const colors = themeColors[theme];
      for (const bg of backgrounds) {
        const b = bg(colors);
        expect(contrastRatio(colors["--c-subtle"], b), `${colors["--c-subtle"]} on ${b}`).toBeGreaterThanOrEqual(4.5);
      }
    },
  );

  it("the faint colour left for lines would not do", () => {
    // Why the texts above moved off it: under 2.1:1 on either theme's page.
    for (const c of Object.values(themeColors)) expect(contrastRatio(c["--c-faint"], c["--c-bg"])).toBeLessThan(2.1);
  });
});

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
