import { describe, expect, it } from "vitest";
import { shortcutFromKeyEvent, shortcutRefusal, type ShortcutKeyEvent } from "./shortcutFromKeyEvent";

const press = (code: string, mods: Partial<Omit<ShortcutKeyEvent, "code">> = {}): ShortcutKeyEvent => ({
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe("shortcutFromKeyEvent", () => {
  it.each<[string, ShortcutKeyEvent, string | null]>([
    ["Ctrl alone keeps recording", press("ControlLeft", { ctrlKey: true }), null],
    ["Ctrl+Alt+S", press("KeyS", { ctrlKey: true, altKey: true }), "Ctrl+Alt+S"],
    ["Shift+F5", press("F5", { shiftKey: true }), "Shift+F5"],
    ["F9 alone", press("F9"), "F9"],
    ["F24 alone", press("F24"), "F24"],
    ["S alone keeps recording", press("KeyS"), null],
    ["Space alone keeps recording", press("Space"), null],
    ["a keypad digit keeps recording", press("Numpad5", { ctrlKey: true }), null],
    ["punctuation keeps recording", press("Comma", { ctrlKey: true }), null],
    ["Escape gives nothing", press("Escape", { ctrlKey: true }), null],
    [
      "modifiers in the fixed order",
      press("F1", { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }),
      "Ctrl+Alt+Shift+Super+F1",
    ],
    ["digits of the main row", press("Digit7", { ctrlKey: true, shiftKey: true }), "Ctrl+Shift+7"],
    ["arrow keys by their short names", press("ArrowLeft", { altKey: true }), "Alt+Left"],
    ["named keys", press("PageDown", { ctrlKey: true }), "Ctrl+PageDown"],
    // Recorded, so the settings screen can say why the desktop refuses it.
    ["Shift alone with a letter", press("KeyA", { shiftKey: true }), "Shift+A"],
    ["Shift with a named key", press("Delete", { shiftKey: true }), "Shift+Delete"],
    ["Super with a letter", press("KeyD", { metaKey: true }), "Super+D"],
  ])("%s", (_name, event, expected) => {
    expect(shortcutFromKeyEvent(event)).toBe(expected);
  });

  it("takes the physical key under a Russian layout (the key of Ы and S)", () => {
    // A Russian layout reports key "ы" with the code of the S key.
    const event = { ...press("KeyS", { ctrlKey: true, altKey: true }), key: "ы" };
    expect(shortcutFromKeyEvent(event)).toBe("Ctrl+Alt+S");
  });
});

describe("shortcutRefusal", () => {
  it.each<[string, ReturnType<typeof shortcutRefusal>]>([
    ["Shift+H", "shiftAlone"],
    ["Shift+1", "shiftAlone"],
    ["Shift+Space", "shiftAlone"],
    ["Shift+Insert", "shiftAlone"],
    ["Ctrl+C", "programs"],
    ["Ctrl+V", "programs"],
    ["Ctrl+Shift+Z", "programs"],
    ["Ctrl+Backspace", "programs"],
    ["Ctrl+S", "programs"],
    ["Ctrl+Shift+7", "programs"],
    ["Ctrl+Tab", "programs"],
    ["Ctrl+Space", "programs"],
    ["Alt+Tab", "desktop"],
    ["Alt+Shift+Tab", "desktop"],
    ["Alt+F4", "desktop"],
    ["Alt+Space", "desktop"],
    ["Super+L", "desktop"],
    ["Ctrl+Alt+Delete", "desktop"],
    ["Ctrl+Alt+Backspace", "desktop"],
    ["Ctrl+Alt+F2", "desktop"],
    ["F1", "functionKey"],
    ["F11", "functionKey"],
    ["Shift+F5", null],
    ["Ctrl+Alt+C", null],
    ["Ctrl+Alt+Shift+H", null],
    ["Ctrl+Alt+F13", null],
    ["Super+V", null],
    ["Super+F9", null],
    ["Ctrl+Alt+S", null],
    ["Ctrl+PageDown", null],
  ])("%s", (accelerator, expected) => {
    expect(shortcutRefusal(accelerator)).toBe(expected);
  });
});
