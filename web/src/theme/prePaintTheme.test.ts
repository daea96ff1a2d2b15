import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { prePaintTheme, type PrePaintEnv } from "./prePaintTheme";

interface Case {
  name: string;
  stored: string | null | "throws";
  systemDark: boolean;
  hash: string;
  theme: "dark" | "light";
  widget: boolean;
}

const cases: Case[] = [
  { name: "nothing stored, system dark", stored: null, systemDark: true, hash: "", theme: "dark", widget: false },
  { name: "nothing stored, system light", stored: null, systemDark: false, hash: "", theme: "light", widget: false },
  { name: "empty counts as system", stored: "", systemDark: false, hash: "", theme: "light", widget: false },
  {
    name: "system follows the system (dark)",
    stored: "system",
    systemDark: true,
    hash: "",
    theme: "dark",
    widget: false,
  },
  {
    name: "system follows the system (light)",
    stored: "system",
    systemDark: false,
    hash: "",
    theme: "light",
    widget: false,
  },
  { name: "dark beats a light system", stored: "dark", systemDark: false, hash: "", theme: "dark", widget: false },
  { name: "light beats a dark system", stored: "light", systemDark: true, hash: "", theme: "light", widget: false },
  { name: "unknown values give light", stored: "Dark", systemDark: true, hash: "", theme: "light", widget: false },
  {
    name: "a JSON-quoted value is unknown",
    stored: '"dark"',
    systemDark: true,
    hash: "",
    theme: "light",
    widget: false,
  },
  {
    name: "storage refused starts dark",
    stored: "throws",
    systemDark: false,
    hash: "#widget",
    theme: "dark",
    widget: false,
  },
  { name: "the widget is marked", stored: "light", systemDark: false, hash: "#widget", theme: "light", widget: true },
  {
    name: "only the exact widget fragment",
    stored: null,
    systemDark: true,
    hash: "#widget2",
    theme: "dark",
    widget: false,
  },
  { name: "letter case matters", stored: null, systemDark: true, hash: "#Widget", theme: "dark", widget: false },
  { name: "the toast is not marked", stored: null, systemDark: true, hash: "#toast", theme: "dark", widget: false },
];

function attributesAfter(run: (env: PrePaintEnv) => void, c: Case): Record<string, string> {
  const attrs: Record<string, string> = {};
  run({
    root: { setAttribute: (name: string, value: string) => void (attrs[name] = value) },
    readTheme: () => {
      if (c.stored === "throws") throw new DOMException("denied", "SecurityError");
      return c.stored;
    },
    prefersDark: () => c.systemDark,
    hash: c.hash,
  });
  return attrs;
}

function expected(c: Case): Record<string, string> {
  return c.widget ? { "data-theme": c.theme, "data-widget": "" } : { "data-theme": c.theme };
}

describe("prePaintTheme", () => {
  it.each(cases)("$name", (c) => {
    expect(attributesAfter(prePaintTheme, c)).toEqual(expected(c));
  });
});

// The document carries the same steps inline (they must run before any module
// loads); run that very script against the same cases.
describe("the inline script of index.html", () => {
  const html = readFileSync(new URL("../../index.html", import.meta.url), "utf8");
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);

  it("is the only inline script and comes before the style and the entry module", () => {
    expect(scripts).toHaveLength(1);
    const at = (s: string) => html.indexOf(s);
    expect(at("<script>")).toBeLessThan(at('<style nonce="__STYLE_NONCE__">'));
    expect(at('<style nonce="__STYLE_NONCE__">')).toBeLessThan(at('<script type="module"'));
  });

  const inline = new Function("document", "localStorage", "window", "location", scripts[0] ?? "");
  const runInline = (env: PrePaintEnv) => {
    const storage = { getItem: () => env.readTheme() };
    const win = { matchMedia: () => ({ matches: env.prefersDark() }) };
    inline({ documentElement: env.root }, storage, win, { hash: env.hash });
  };

  it.each(cases)("$name", (c) => {
    expect(attributesAfter(runInline, c)).toEqual(expected(c));
  });
});
