// A box that slides under the active child of a row: segmented controls, tab
// lists and the sidebar's navigation.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { joinClassNames } from "../classNames";

export interface HighlightBox {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

function measure(container: HTMLElement | null, selector: string): HighlightBox | null {
  const el = container?.querySelector<HTMLElement>(selector);
  if (!el) return null;
  return { x: el.offsetLeft, y: el.offsetTop, w: el.offsetWidth, h: el.offsetHeight };
}

function sameBox(a: HighlightBox | null, b: HighlightBox | null): boolean {
  return a === b || (a !== null && b !== null && a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h);
}

/**
 * The active child's place in the box's own row (its parent element),
 * measured again when the value changes, the row is resized and the page's
 * fonts have loaded. The first placement does not slide: animate turns true
 * one frame later.
 */
function useSlidingHighlight(
  self: RefObject<HTMLElement | null>,
  selector: string,
  value: unknown,
): { box: HighlightBox | null; animate: boolean } {
  const [box, setBox] = useState<HighlightBox | null>(null);
  const [animate, setAnimate] = useState(false);

  useLayoutEffect(() => {
    // The row's own ref is not attached yet when a child's layout effect runs: the box finds its row itself.
    const row = self.current?.parentElement ?? null;
    const update = () => {
      const next = measure(row, selector);
      setBox((prev) => (sameBox(prev, next) ? prev : next));
    };
    update();
    let live = true;
    const observer = typeof ResizeObserver === "undefined" || !row ? null : new ResizeObserver(update);
    if (row) observer?.observe(row);
    void document.fonts?.ready.then(() => live && update());
    return () => {
      live = false;
      observer?.disconnect();
    };
  }, [self, selector, value]);

  useLayoutEffect(() => {
    if (typeof requestAnimationFrame === "undefined") return;
    const frame = requestAnimationFrame(() => setAnimate(true));
    return () => cancelAnimationFrame(frame);
  }, []);

  return { box, animate };
}

export interface SlidingHighlightProps {
  /** Finds the active child in the row the box is drawn in. */
  selector: string;
  /** The row's value: the box moves when it changes. */
  value: unknown;
  className?: string;
}

/**
 * The box keeps its place as its own state: each measure (the first one
 * before the first paint, then the fonts, the first frame, each resize)
 * draws the box alone, not the row with every child in it. It stays in the
 * document, hidden while nothing is active, so that it can find its row.
 */
export function SlidingHighlight({ selector, value, className }: SlidingHighlightProps) {
  const self = useRef<HTMLSpanElement>(null);
  const { box, animate } = useSlidingHighlight(self, selector, value);
  return (
    <span
      ref={self}
      aria-hidden="true"
      hidden={box === null}
      className={joinClassNames(
        "pointer-events-none absolute left-0 top-0",
        animate && "transition-[transform,width,height] duration-200 ease-out-expo",
        className,
      )}
      style={box ? { transform: `translate(${box.x}px, ${box.y}px)`, width: box.w, height: box.h } : undefined}
    />
  );
}
