import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { accents } from "./colors";
import { themeColors } from "./themeColors";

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
