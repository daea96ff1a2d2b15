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

/** The nodes of a block's content, in their order. */
export function contentNodes(parts: BlockParts): Node[] {
  const { tall, done, repeat } = parts;
  const nodes: Node[] = [];
  if (parts.bareTitle) {
    nodes.push(document.createTextNode(parts.title));
  } else {
    const titleText = span(tall ? "line-clamp-2" : "truncate", parts.title);
    if (done || repeat) {
      const title = span(`flex min-w-0 items-center gap-1 ${tall ? "" : "truncate"}`, null);
      if (done && marks) title.append(marks.done.cloneNode(true));
      title.append(titleText);
      if (repeat && marks) title.append(marks.repeat.cloneNode(true));
      nodes.push(title);
    } else {
      nodes.push(titleText);
    }
  }
  if (parts.range !== null) nodes.push(span("truncate font-mono text-[10.5px]", parts.range, { color: parts.muted }));
  if (parts.location !== null) nodes.push(span("truncate text-[10.5px]", parts.location, { color: parts.muted }));
  if (parts.dot) {
    const dot = span("absolute right-1 top-1 size-1.5 rounded-full", null, { backgroundColor: parts.dot.fill ?? "", boxShadow: parts.dot.ring });
    dot.setAttribute("aria-hidden", "true");
    nodes.push(dot);
  }
  return nodes;
}
