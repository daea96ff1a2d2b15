// The main window's keyboard map as a pure decision: which action a key
// press means in the window's state. Letters are read by their physical key
// so that they work in every layout; digits and arrows by their value.
import type { ViewId } from "../ui/uiStore";
import { digitViews, periodViews } from "./navItems";

export interface KeyPress {
  /** KeyboardEvent.code: the physical key. */
  readonly code: string;
  /** KeyboardEvent.key: the key's value. */
  readonly key: string;
  /** Ctrl or Cmd. */
  readonly ctrl: boolean;
  readonly alt: boolean;
  readonly shift: boolean;
  /** The key comes from a text field, a select or editable content. */
  readonly typing: boolean;
}

export interface KeyContext {
  readonly dialogOpen: boolean;
  readonly selectionEmpty: boolean;
  readonly view: ViewId;
}

export type KeyAction =
  | { readonly kind: "palette" }
  | { readonly kind: "newEvent" }
  | { readonly kind: "swallow" }
  | { readonly kind: "undo" }
  | { readonly kind: "redo" }
  | { readonly kind: "clearSelection" }
  | { readonly kind: "today"; readonly view: ViewId }
  | { readonly kind: "view"; readonly view: ViewId }
  | { readonly kind: "step"; readonly delta: 1 | -1 };

export interface KeyDecision {
  readonly action: KeyAction;
  readonly preventDefault: boolean;
}

const act = (action: KeyAction, preventDefault = true): KeyDecision => ({ action, preventDefault });

/** The first rule that matches, or null when the key is not the window's. */
export function resolveKey(k: KeyPress, ctx: KeyContext): KeyDecision | null {
  if (k.ctrl && k.code === "KeyK") return act({ kind: "palette" });
  if (k.ctrl && k.code === "KeyN") return act(ctx.dialogOpen ? { kind: "swallow" } : { kind: "newEvent" });
  const free = !ctx.dialogOpen && !k.typing;
  if (free && k.ctrl && k.code === "KeyZ" && !k.shift) return act({ kind: "undo" });
  if (free && k.ctrl && (k.code === "KeyY" || (k.code === "KeyZ" && k.shift))) return act({ kind: "redo" });
  // Escape stays the browser's too: an open dialog closes by it.
  if (k.key === "Escape" && !ctx.dialogOpen && !ctx.selectionEmpty) return act({ kind: "clearSelection" }, false);
  if (ctx.dialogOpen || k.typing || k.ctrl || k.alt) return null;
  if (k.code === "KeyT") return act({ kind: "today", view: periodViews.has(ctx.view) ? ctx.view : "today" });
  const digit = /^[0-7]$/.test(k.key) ? digitViews[Number(k.key)] : undefined;
  if (digit) return act({ kind: "view", view: digit });
  if ((k.key === "ArrowLeft" || k.key === "ArrowRight") && periodViews.has(ctx.view)) {
    return act({ kind: "step", delta: k.key === "ArrowLeft" ? -1 : 1 });
  }
  return null;
}
