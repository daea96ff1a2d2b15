// The accelerator text of a key press, by the physical key: a Russian layout
// gives the same "Ctrl+Alt+S" as an English one.

import reserved from "./reservedShortcuts.json";

export type ShortcutKeyEvent = Pick<KeyboardEvent, "code" | "ctrlKey" | "altKey" | "shiftKey" | "metaKey">;

const NAMED: Readonly<Record<string, string>> = {
  Space: "Space",
  Enter: "Enter",
  Backspace: "Backspace",
  Tab: "Tab",
  Home: "Home",
  End: "End",
  PageUp: "PageUp",
  PageDown: "PageDown",
  Insert: "Insert",
  Delete: "Delete",
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
};

type KeyKind = "letter" | "digit" | "function" | "named";

function keyOf(code: string): { name: string; kind: KeyKind } | null {
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return { name: m[1]!, kind: "letter" };
  m = /^Digit([0-9])$/.exec(code);
  if (m) return { name: m[1]!, kind: "digit" };
  m = /^F([1-9]|1[0-9]|2[0-4])$/.exec(code);
  if (m) return { name: code, kind: "function" };
  const named = NAMED[code];
  return named ? { name: named, kind: "named" } : null;
}

/** The accelerator, or null for a press that cannot be one (recording goes on). */
export function shortcutFromKeyEvent(event: ShortcutKeyEvent): string | null {
  const key = keyOf(event.code);
  if (!key) return null;
  const mods: string[] = [];
  if (event.ctrlKey) mods.push("Ctrl");
  if (event.altKey) mods.push("Alt");
  if (event.shiftKey) mods.push("Shift");
  if (event.metaKey) mods.push("Super");
  if (mods.length === 0 && key.kind !== "function") return null;
  return [...mods, key.name].join("+");
}

/** Why the desktop will not take it as a global shortcut (the host's rule), or null. */
export type ShortcutRefusal = "shiftAlone" | "programs" | "desktop" | "functionKey";

const MODIFIER_ORDER = ["Ctrl", "Alt", "Shift", "Super"];

// What other programs and the desktop keep for themselves, one list with the
// host (its table is checked against this file).
const RESERVED: ReadonlyMap<string, ShortcutRefusal> = new Map(
  reserved.rules.flatMap((rule) =>
    rule.modifiers.flatMap((mods) =>
      rule.keys.map((key): [string, ShortcutRefusal] => [
        mods ? `${mods}+${key}` : key,
        rule.reason as ShortcutRefusal,
      ]),
    ),
  ),
);

export function shortcutRefusal(accelerator: string): ShortcutRefusal | null {
  const parts = accelerator.split("+");
  const key = parts.pop() ?? "";
  const mods = MODIFIER_ORDER.filter((m) => parts.includes(m));
  const functionKey = /^F([1-9]|1[0-9]|2[0-4])$/.test(key);
  // Shift alone still types in every other program: capitals, signs, a space.
  if (mods.length === 1 && mods[0] === "Shift" && !functionKey) return "shiftAlone";
  return RESERVED.get([...mods, key].join("+")) ?? null;
}
