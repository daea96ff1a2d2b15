// The built style sheet must work in WebKitGTK 2.40 (the CSS of Safari 16.4):
// no nesting, and every colour function newer than that either sits behind an
// @supports test for itself or follows a plain fallback in the same rule.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { DIST } from "./harness";

interface Declaration {
  property: string;
  value: string;
  /** Preludes of the enclosing @supports blocks. */
  supports: string[];
  /** Declarations before this one in the same rule. */
  before: Array<{ property: string; value: string }>;
}

interface Sheet {
  declarations: Declaration[];
  nested: string[];
}

/** Reads a (minified) style sheet just deep enough for the checks below. */
function readSheet(css: string): Sheet {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  const stack: Array<{ prelude: string; rule: boolean; seen: Array<{ property: string; value: string }> }> = [];
  const declarations: Declaration[] = [];
  const nested: string[] = [];
  let chunk = "";
  let quote: string | null = null;
  const flush = () => {
    const top = stack.at(-1);
    const part = chunk.trim();
    chunk = "";
    if (!top?.rule || part === "") return;
    const colon = part.indexOf(":");
    if (colon < 0) return;
    const d = { property: part.slice(0, colon).trim(), value: part.slice(colon + 1).trim() };
    const supports = stack.filter((b) => b.prelude.startsWith("@supports")).map((b) => b.prelude);
    declarations.push({ ...d, supports, before: [...top.seen] });
    top.seen.push(d);
  };
  for (const ch of text) {
    if (quote) {
      chunk += ch;
      if (ch === quote) quote = null;
      continue;
    }
    if (ch === '"' || ch === "'") {
      quote = ch;
      chunk += ch;
    } else if (ch === "{") {
      const prelude = chunk.trim();
      chunk = "";
      const parent = stack.at(-1);
      const atRule = prelude.startsWith("@");
      const inStyleRule = parent?.rule === true && !parent.prelude.startsWith("@");
      if (inStyleRule || (!atRule && prelude.includes("&"))) nested.push(`${parent?.prelude ?? ""} { ${prelude}`);
      // Blocks of declarations: style rules, keyframe steps and descriptor at-rules.
      const rule = !atRule || /^@(font-face|property|page)\b/.test(prelude);
      stack.push({ prelude, rule, seen: [] });
    } else if (ch === ";") {
      flush();
    } else if (ch === "}") {
      flush();
      stack.pop();
    } else {
      chunk += ch;
    }
  }
  return { declarations, nested };
}

const MODERN = ["color-mix(", "oklch(", "oklab(", "lab(", "lch(", "light-dark(", "rgb(from", "hsl(from"];
const modernIn = (value: string) => MODERN.filter((f) => value.includes(f));

function undegraded(sheet: Sheet): string[] {
  return sheet.declarations
    .filter((d) => d.property.startsWith("--") === false && modernIn(d.value).length > 0)
    .filter((d) => {
      const guarded = modernIn(d.value).every((f) => d.supports.some((s) => s.includes(f.replace(/\($/, ""))));
      const fallback = d.before.some((b) => b.property === d.property && modernIn(b.value).length === 0);
      return !guarded && !fallback;
    })
    .map((d) => `${d.property}: ${d.value}`);
}

describe("the checker itself", () => {
  const cases: Array<[string, string, { nested: number; undegraded: number }]> = [
    ["flat rules", ".a{color:red}.b{color:#fff}", { nested: 0, undegraded: 0 }],
    ["nested rule", ".a{color:red;.b{color:blue}}", { nested: 1, undegraded: 0 }],
    ["ampersand", ".a{&:hover{color:red}}", { nested: 1, undegraded: 0 }],
    ["ampersand in a string is text", '.a:after{content:"&"}', { nested: 0, undegraded: 0 }],
    ["media inside rules is fine", "@media (x){.a{color:red}}", { nested: 0, undegraded: 0 }],
    ["bare colour-mix", ".a{color:color-mix(in oklab,red 50%,blue)}", { nested: 0, undegraded: 1 }],
    [
      "colour-mix after a fallback",
      ".a{color:red;color:color-mix(in oklab,red 50%,blue)}",
      { nested: 0, undegraded: 0 },
    ],
    [
      "colour-mix behind @supports",
      "@supports (color:color-mix(in lab,red,red)){.a{color:color-mix(in oklab,red 50%,blue)}}",
      { nested: 0, undegraded: 0 },
    ],
    [
      "oklch behind the wrong @supports",
      "@supports (color:color-mix(in lab,red,red)){.a{color:oklch(50% .1 20)}}",
      { nested: 0, undegraded: 1 },
    ],
    ["custom properties may hold anything", ".a{--x:oklch(50% .1 20)}", { nested: 0, undegraded: 0 }],
  ];
  for (const [name, css, expected] of cases) {
    it(name, () => {
      const sheet = readSheet(css);
      assert.deepEqual({ nested: sheet.nested.length, undegraded: undegraded(sheet).length }, expected);
    });
  }
});

describe("the built style sheet", () => {
  const assets = join(DIST, "assets");
  const files = readdirSync(assets).filter((f) => f.endsWith(".css"));
  const sheets = files.map((f) => ({ file: f, sheet: readSheet(readFileSync(join(assets, f), "utf8")) }));

  it("exists", () => {
    assert.ok(files.length > 0, `no style sheet in ${assets}`);
  });

  it("has no nested rules", () => {
    for (const { file, sheet } of sheets) assert.deepEqual(sheet.nested, [], file);
  });

  it("never needs a colour function that WebKitGTK 2.40 might lack without a fallback", () => {
    for (const { file, sheet } of sheets) assert.deepEqual(undegraded(sheet), [], file);
  });

  it("carries the tokens of both themes and the six faces", () => {
    const all = sheets.flatMap((s) => s.sheet.declarations);
    const bg = all.filter((d) => d.property === "--c-bg").map((d) => d.value);
    assert.deepEqual(bg.sort(), ["#0a0a0a", "#f4f4f3"]);
    const faces = all.filter(
      (d) => d.property === "font-family" && d.before.length === 0 && /^"?(Geist|Noto)/.test(d.value),
    );
    assert.equal(faces.length, 6);
  });
});
