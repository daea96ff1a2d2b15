// A week block's place across its day column, calc(share% + 1px) from the left and
// calc(share% - 3px) wide, as one class per slot shape in the page's own style sheet: the
// browser then parses each calc() once, not twice per block and render, which in a busy
// week cost more than the rest of the block's style.
import { ownSheet } from "../../ui/ruleClass";
import type { Slot } from "./weekLayout";

// Far more shapes than a week has: past it, blocks carry their place inline again.
const MAX_SHAPES = 4096;

const shapes = new Map<string, string>();

/** The left and width of a slot, as the style a block would carry inline. */
export function slotPlace(slot: Slot): { left: string; width: string } {
  return {
    left: `calc(${(slot.col / slot.cols) * 100}% + 1px)`,
    width: `calc(${(slot.span / slot.cols) * 100}% - 3px)`,
  };
}

/** The class that places a block in the slot, or null when the place must be inline. */
export function slotClass(slot: Slot): string | null {
  const key = `${slot.col}-${slot.span}-${slot.cols}`;
  const known = shapes.get(key);
  if (known !== undefined) return known;
  const own = ownSheet();
  if (!own || shapes.size >= MAX_SHAPES || !Number.isInteger(slot.col + slot.span + slot.cols)) return null;
  const name = `week-slot-${key}`;
  const { left, width } = slotPlace(slot);
  own.insertRule(`.${name}{left:${left};width:${width}}`, own.cssRules.length);
  shapes.set(key, name);
  return name;
}
