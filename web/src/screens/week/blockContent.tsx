// The content of a block that shows more than its title as its own text, made as elements
// by the column: marks, its time, its place and its tag dot.
import { Check, Repeat } from "lucide-react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import type { BlockParts } from "./blockView";

/**
 * The two marks as the icon components draw them, drawn once when the module loads (never
 * inside a render, where a root of its own cannot be flushed) and copied into each block.
 */
const marks = drawMarks();

function drawMarks(): { done: Element; repeat: Element } | null {
  if (typeof document === "undefined") return null;
  const holder = document.createElement("div");
  const root = createRoot(holder);
  flushSync(() =>
    root.render(
      <>
        <Check size={11} strokeWidth={3} className="shrink-0" aria-hidden="true" />
        <Repeat size={10} className="shrink-0 opacity-80" aria-hidden="true" />
      </>,
    ),
  );
  const [done, repeat] = [...holder.children].map((el) => el.cloneNode(true) as Element);
  root.unmount();
  return done && repeat ? { done, repeat } : null;
}

function span(className: string, text: string | null, style?: Partial<CSSStyleDeclaration>): HTMLSpanElement {
  const el = document.createElement("span");
  el.className = className;
  if (text !== null) el.textContent = text;
  if (style) Object.assign(el.style, style);
  return el;
}

/** A block's content as made, with the nodes a change of the same shape writes to. */
export interface BlockContent {
  readonly shape: string;
  /** What it was last made or written from. */
  parts: BlockParts;
  readonly nodes: readonly Node[];
  readonly title: Text;
  readonly range: HTMLElement | null;
  readonly location: HTMLElement | null;
  readonly dot: HTMLElement | null;
}

/** Which nodes a content has: two of the same shape differ in texts and colours only. */
function shapeOf(parts: BlockParts): string {
  return [
    parts.tall,
    parts.titleLines,
    parts.bareTitle,
    parts.done,
    parts.repeat,
    parts.range !== null,
    parts.location !== null,
    parts.dot !== null,
  ].join();
}

/** The nodes of a block's content, in their order. */
export function makeContent(parts: BlockParts): BlockContent {
  const { done, repeat } = parts;
  const twoLines = parts.titleLines === 2;
  const nodes: Node[] = [];
  const title = document.createTextNode(parts.title);
  if (parts.bareTitle) {
    nodes.push(title);
  } else {
    const titleText = span(twoLines ? "clip-lines-2" : "clip-line", null);
    titleText.append(title);
    if (done || repeat) {
      const line = span(`flex min-w-0 items-center gap-1 ${twoLines ? "" : "clip-line"}`, null);
      if (done && marks) line.append(marks.done.cloneNode(true));
      line.append(titleText);
      if (repeat && marks) line.append(marks.repeat.cloneNode(true));
      nodes.push(line);
    } else {
      nodes.push(titleText);
    }
  }
  const range =
    parts.range === null ? null : span("clip-line font-mono text-[10.5px]", parts.range, { color: parts.muted });
  const location =
    parts.location === null ? null : span("clip-line text-[10.5px]", parts.location, { color: parts.muted });
  let dot: HTMLSpanElement | null = null;
  if (parts.dot) {
    dot = span("absolute right-1 top-1 size-1.5 rounded-full", null, {
      backgroundColor: parts.dot.fill ?? "",
      boxShadow: parts.dot.ring,
    });
    dot.setAttribute("aria-hidden", "true");
  }
  for (const node of [range, location, dot]) if (node) nodes.push(node);
  return { shape: shapeOf(parts), parts, nodes, title, range, location, dot };
}

/**
 * Writes the parts into a content of their shape and gives true, or gives false for a content
 * of another shape. A dragged block's time changes with every step: new nodes each time cost
 * the step more than the rest of its drawing.
 */
export function updateContent(content: BlockContent, parts: BlockParts): boolean {
  if (content.shape !== shapeOf(parts)) return false;
  const was = content.parts;
  if (was.title !== parts.title) content.title.data = parts.title;
  if (content.range && was.range !== parts.range) content.range.textContent = parts.range;
  if (content.location && was.location !== parts.location) content.location.textContent = parts.location;
  if (was.muted !== parts.muted)
    for (const el of [content.range, content.location]) if (el) el.style.color = parts.muted;
  if (content.dot && parts.dot && (was.dot?.fill !== parts.dot.fill || was.dot?.ring !== parts.dot.ring)) {
    Object.assign(content.dot.style, { backgroundColor: parts.dot.fill ?? "", boxShadow: parts.dot.ring });
  }
  content.parts = parts;
  return true;
}
