// A box that slides under the active child of a row: segmented controls, tab
// lists and the sidebar's navigation.
import { useLayoutEffect, useState, type RefObject } from "react";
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
 * The active child's place in the container, measured again when the value
 * changes, the container is resized and the page's fonts have loaded. The
 * first placement does not slide: animate turns true one frame later.
 */
export function useSlidingHighlight(
  container: RefObject<HTMLElement | null>,
  selector: string,
  value: unknown,
): { box: HighlightBox | null; animate: boolean } {
  const [box, setBox] = useState<HighlightBox | null>(null);
  const [animate, setAnimate] = useState(false);

  useLayoutEffect(() => {
    const update = () => {
      const next = measure(container.current, selector);
      setBox((prev) => (sameBox(prev, next) ? prev : next));
    };
    update();
    let live = true;
    const el = container.current;
    const observer = typeof ResizeObserver === "undefined" || !el ? null : new ResizeObserver(update);
    if (el) observer?.observe(el);
    void document.fonts?.ready.then(() => live && update());
    return () => {
      live = false;
      observer?.disconnect();
    };
  }, [container, selector, value]);

  useLayoutEffect(() => {
    if (typeof requestAnimationFrame === "undefined") return;
    const frame = requestAnimationFrame(() => setAnimate(true));
    return () => cancelAnimationFrame(frame);
  }, []);

  return { box, animate };
}

export interface SlidingHighlightProps {
  box: HighlightBox | null;
  animate: boolean;
  className?: string;
}

export function SlidingHighlight({ box, animate, className }: SlidingHighlightProps) {
  if (!box) return null;
  return (
    <span
      aria-hidden="true"
      className={joinClassNames(
        "pointer-events-none absolute left-0 top-0",
        animate && "transition-[transform,width,height] duration-200 ease-out-expo",
        className,
      )}
      style={{ transform: `translate(${box.x}px, ${box.y}px)`, width: box.w, height: box.h }}
    />
  );
}
