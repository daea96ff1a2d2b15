import { describe, expect, it } from "vitest";
import { enText } from "./en";
import { ruText } from "./ru";

type Leaf = { kind: "text"; value: string } | { kind: "formatter"; arity: number };

function leaves(tree: object, prefix = ""): Map<string, Leaf> {
  const out = new Map<string, Leaf>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix === "" ? key : `${prefix}.${key}`;
    if (typeof value === "string") out.set(path, { kind: "text", value });
    else if (typeof value === "function") out.set(path, { kind: "formatter", arity: value.length });
    else if (typeof value === "object" && value !== null) for (const [p, l] of leaves(value, path)) out.set(p, l);
    else throw new Error(`${path} is neither a text, a formatter nor a group`);
  }
  return out;
}

const ru = leaves(ruText);
const en = leaves(enText);

// Entries per namespace; the top-level formatters are counted under "".
const namespaceSizes: Record<string, number> = {
  app: 1,
  window: 3,
  nav: 21,
  period: 3,
  today: 17,
  week: 4,
  month: 1,
  event: 46,
  menu: 7,
  confirm: 10,
  series: 4,
  schedules: 16,
  stats: 20,
  notes: 42,
  home: 22,
  focus: 22,
  sel: 10,
  copyWeek: 5,
  tpl: 7,
  free: 8,
  agenda: 2,
  links: 27,
  io: 57,
  settings: 68,
  keys: 12,
  palette: 26,
  widget: 7,
  notify: 12,
  history: 21,
  toast: 4,
  update: 15,
  recovery: 9,
  picker: 4,
  crash: 3,
  common: 5,
  backup: 3,
  tray: 6,
  colors: 12,
  "": 3,
};

describe("the two dictionaries", () => {
  it("hold the same 565 entries", () => {
    expect(ru.size).toBe(565);
    expect([...en.keys()].sort()).toEqual([...ru.keys()].sort());
  });

  it("have formatters in the same places with the same number of arguments", () => {
    const shape = (m: Map<string, Leaf>) =>
      Object.fromEntries([...m].map(([k, l]) => [k, l.kind === "text" ? "text" : `formatter/${l.arity}`]));
    expect(shape(en)).toEqual(shape(ru));
  });

  it("have 38 namespaces of the expected sizes and three top-level formatters", () => {
    const sizes: Record<string, number> = {};
    for (const path of ru.keys()) {
      const ns = path.includes(".") ? path.slice(0, path.indexOf(".")) : "";
      sizes[ns] = (sizes[ns] ?? 0) + 1;
    }
    expect(sizes).toEqual(namespaceSizes);
    expect(Object.keys(sizes).filter((ns) => ns !== "")).toHaveLength(38);
    for (const top of ["summary", "duration", "events"]) expect(ru.get(top)?.kind).toBe("formatter");
  });

  it("nest exactly the four groups", () => {
    const groups = new Set(
      [...ru.keys()].filter((p) => p.split(".").length === 3).map((p) => p.split(".").slice(0, 2).join(".")),
    );
    expect([...groups].sort()).toEqual(["history.labels", "io.reasons", "io.roles", "notes.tb"]);
  });

  it("have no empty texts", () => {
    const empty = [...ru, ...en].filter(([, l]) => l.kind === "text" && l.value.trim() === "").map(([k]) => k);
    expect(empty).toEqual([]);
  });

  it("look up the keys that screens compute at run time", () => {
    const colours = [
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
    ];
    const roles = ["skip", "date", "start", "end", "title", "location", "note"];
    const reasons = ["noDate", "noTitle", "badTime"];
    for (const text of [ruText, enText]) {
      expect(Object.keys(text.colors)).toEqual(colours);
      expect(Object.keys(text.io.roles)).toEqual(roles);
      expect(Object.keys(text.io.reasons)).toEqual(reasons);
    }
  });

  it("share the counting formatters where other entries are defined by them", () => {
    for (const text of [ruText, enText]) {
      expect(text.schedules.count).toBe(text.events);
      expect(text.home.eventsCount).toBe(text.events);
      expect(text.home.hours).toBe(text.duration);
    }
  });
});
