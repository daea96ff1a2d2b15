import { describe, expect, it } from "vitest";
import type { ViewId } from "../ui/uiStore";
import { resolveKey, type KeyContext, type KeyPress } from "./keyMap";

// Russian layout: the physical key KeyK types "л", KeyN "т", KeyZ "я", KeyY "н", KeyT "е".
const press = (code: string, key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  code,
  key,
  ctrl: false,
  alt: false,
  shift: false,
  typing: false,
  ...mods,
});
const ctx = (patch: Partial<KeyContext> = {}): KeyContext => ({
  dialogOpen: false,
  selectionEmpty: true,
  view: "home",
  ...patch,
});
const ctrl = { ctrl: true };

describe("resolveKey", () => {
  it.each<[string, KeyPress, KeyContext, string | null, boolean?]>([
    ["Ctrl+K in a Russian layout", press("KeyK", "л", ctrl), ctx(), "palette", true],
    [
      "Ctrl+K while typing in a dialog",
      press("KeyK", "k", { ...ctrl, typing: true }),
      ctx({ dialogOpen: true }),
      "palette",
      true,
    ],
    ["Ctrl+N", press("KeyN", "т", ctrl), ctx(), "newEvent", true],
    ["Ctrl+N while typing", press("KeyN", "n", { ...ctrl, typing: true }), ctx(), "newEvent", true],
    [
      "Ctrl+N with a dialog open is only swallowed",
      press("KeyN", "n", ctrl),
      ctx({ dialogOpen: true }),
      "swallow",
      true,
    ],
    ["Ctrl+Z", press("KeyZ", "я", ctrl), ctx(), "undo", true],
    ["Ctrl+Z in a text field is the field's", press("KeyZ", "z", { ...ctrl, typing: true }), ctx(), null],
    ["Ctrl+Z with a dialog open", press("KeyZ", "z", ctrl), ctx({ dialogOpen: true }), null],
    ["Ctrl+Y", press("KeyY", "н", ctrl), ctx(), "redo", true],
    ["Ctrl+Shift+Z", press("KeyZ", "Z", { ...ctrl, shift: true }), ctx(), "redo", true],
    ["Escape with a selection", press("Escape", "Escape"), ctx({ selectionEmpty: false }), "clearSelection", false],
    [
      "Escape with a selection inside a dialog",
      press("Escape", "Escape"),
      ctx({ selectionEmpty: false, dialogOpen: true }),
      null,
    ],
    ["Escape without a selection", press("Escape", "Escape"), ctx(), null],
    ["T in a Russian layout, from home", press("KeyT", "е"), ctx(), "today:today", true],
    [
      "Shift+T in the week view stays there",
      press("KeyT", "T", { shift: true }),
      ctx({ view: "week" }),
      "today:week",
      true,
    ],
    ["T while typing", press("KeyT", "t", { typing: true }), ctx(), null],
    ["Alt+T", press("KeyT", "t", { alt: true }), ctx(), null],
    ["0", press("Digit0", "0"), ctx({ view: "week" }), "view:home", true],
    ["7", press("Digit7", "7"), ctx(), "view:notes", true],
    ["7 on the keypad", press("Numpad7", "7"), ctx(), "view:notes", true],
    ["8 opens nothing", press("Digit8", "8"), ctx(), null],
    ["Ctrl+2 is not a view key", press("Digit2", "2", ctrl), ctx(), null],
    ["a digit with a dialog open", press("Digit2", "2"), ctx({ dialogOpen: true }), null],
    ["ArrowLeft in the month view", press("ArrowLeft", "ArrowLeft"), ctx({ view: "month" }), "step:-1", true],
    ["ArrowRight in the agenda", press("ArrowRight", "ArrowRight"), ctx({ view: "agenda" }), "step:1", true],
  ])("%s", (_name, key, context, expected, prevented) => {
    const d = resolveKey(key, context);
    const a = d?.action;
    const text = !a
      ? null
      : a.kind === "today" || a.kind === "view"
        ? `${a.kind}:${a.view}`
        : a.kind === "step"
          ? `step:${a.delta}`
          : a.kind;
    expect(text).toBe(expected);
    if (d) expect(d.preventDefault).toBe(prevented);
  });

  it.each<ViewId>(["home", "links", "stats", "notes", "schedules", "import", "settings"])(
    "ignores the arrows in %s",
    (view) => {
      expect(resolveKey(press("ArrowLeft", "ArrowLeft"), ctx({ view }))).toBeNull();
      expect(resolveKey(press("ArrowRight", "ArrowRight"), ctx({ view }))).toBeNull();
    },
  );
});
