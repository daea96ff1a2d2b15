// The elements of a day column's blocks, made and updated by the column itself rather than
// one component each: a busy week draws hundreds of them in one frame, and a component per
// block cost more script than the rest of the frame's work on them.
import { makeContent, updateContent, type BlockContent } from "./blockContent";
import type { BlockView } from "./blockView";

/** The strip at a block's bottom that resizes it. */
const RESIZE_PX = 8;

/** One block's element, the view it was last given and the content made for it, if any. */
export interface BlockShell {
  readonly el: HTMLDivElement;
  view: BlockView | null;
  content: BlockContent | null;
}

export function newShell(): BlockShell {
  const el = document.createElement("div");
  el.setAttribute("role", "button");
  el.tabIndex = 0;
  return { el, view: null, content: null };
}

/** Writes what differs between the view the element shows and the given one. */
export function applyView(shell: BlockShell, view: BlockView): void {
  const was = shell.view;
  if (was === view) return;
  const { el } = shell;
  if (was?.label !== view.label) el.setAttribute("aria-label", view.label);
  if (was?.pressed !== view.pressed) el.setAttribute("aria-pressed", String(view.pressed));
  if (was?.key !== view.key) el.setAttribute("data-occurrence", view.key);
  if (was?.className !== view.className) el.className = view.className;
  const style = el.style as unknown as Record<string, string>;
  if (was) for (const name of Object.keys(was.style)) if (!(name in view.style)) style[name] = "";
  for (const [name, value] of Object.entries(view.style)) if (was?.style[name] !== value) style[name] = value;
  if (view.parts) {
    if (!shell.content || !updateContent(shell.content, view.parts)) {
      shell.content = makeContent(view.parts);
      el.replaceChildren(...shell.content.nodes);
    }
  } else if (was?.text !== view.text) {
    shell.content = null;
    el.textContent = view.text;
  }
  shell.view = view;
}

/**
 * Puts the shells into the layer in their order, the ones it holds no more taken out, with as
 * few moves as the order allows.
 */
export function placeShells(layer: HTMLElement, shells: readonly BlockShell[], gone: Iterable<BlockShell>): void {
  for (const shell of gone) shell.el.remove();
  let at = layer.firstChild;
  for (const { el } of shells) {
    if (el === at) at = at.nextSibling;
    else layer.insertBefore(el, at);
  }
}

/** The block under an event's target, when it is one of the layer's. */
export function blockOf(target: EventTarget | null, layer: HTMLElement | null): HTMLElement | null {
  const el = target instanceof Element ? target.closest<HTMLElement>("[data-occurrence]") : null;
  return el && layer?.contains(el) ? el : null;
}

/** True when the pointer is on the resize strip at the block's bottom, across its whole width. */
export function onResizeEdge(block: HTMLElement, clientY: number): boolean {
  const box = block.getBoundingClientRect();
  return box.height > 0 && clientY >= box.bottom - RESIZE_PX;
}

/**
 * The resize cursor over the strip, decided by the test a press makes: a pseudo-element strip
 * would be clipped at the padding box and miss the transparent border some blocks have.
 */
export function showResizeCursor(block: HTMLElement, clientY: number): void {
  const cursor = onResizeEdge(block, clientY) ? "ns-resize" : "";
  if (block.style.cursor !== cursor) block.style.cursor = cursor;
}
