// Long lists keep in the document only the part near their scroll view; the
// rest is stood in for by empty boxes of the same height, so the scroll
// height, the scroll position and the scroll bar stay those of the whole list.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";

/** A stretch of a list in its own pixels, from the top of its first item. */
export interface Span {
  readonly top: number;
  readonly bottom: number;
}

/** The tops of items of the given heights laid one under the other, `gap` apart, starting at `start`; the last entry is the bottom of the last item. */
export function stackTops(heights: readonly number[], gap: number, start = 0): Float64Array {
  const tops = new Float64Array(heights.length + 1);
  let y = start;
  for (let i = 0; i < heights.length; i++) {
    tops[i] = y;
    y += heights[i] + (i < heights.length - 1 ? gap : 0);
  }
  tops[heights.length] = heights.length > 0 ? y : start;
  return tops;
}

/**
 * The items of a stack (from `stackTops`) that overlap the span: [first, end),
 * empty (first === end) when none does.
 */
export function itemsIn(tops: Float64Array, heights: readonly number[], span: Span): [number, number] {
  const n = heights.length;
  // First item whose bottom is below the span's top.
  let lo = 0;
  let hi = n;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] + heights[mid] > span.top) hi = mid;
    else lo = mid + 1;
  }
  const first = lo;
  // First item from there whose top is at or below the span's bottom.
  hi = n;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] < span.bottom) lo = mid + 1;
    else hi = mid;
  }
  return [first, Math.max(first, lo)];
}

/**
 * Heights of items by their shape, learnt from the drawn items: items of one
 * shape are drawn alike, so one measured item stands for all the others; an
 * item that measured otherwise keeps its own figure.
 */
export class ShapeHeights {
  private readonly byShape = new Map<string, number>();
  private readonly byItem = new Map<string, number>();

  constructor(private readonly guesses: Readonly<Record<string, number>>) {}

  get(shape: string, item: string): number {
    return this.byItem.get(item) ?? this.byShape.get(shape) ?? this.guesses[shape] ?? 0;
  }

  /** Records a drawn item's height; true when that changes a figure in use. jsdom's zero sizes are no measure. */
  learn(shape: string, item: string, height: number): boolean {
    if (!(height > 0)) return false;
    const before = this.get(shape, item);
    const known = this.byShape.get(shape);
    if (known === undefined) this.byShape.set(shape, height);
    if ((known ?? height) === height) this.byItem.delete(item);
    else this.byItem.set(item, height);
    return this.get(shape, item) !== before || (known === undefined && (this.guesses[shape] ?? 0) !== height);
  }
}

/** Steps of the drawn part: it moves only when the view has scrolled this share of its height. */
const STEP_SHARE = 0.5;

interface ViewState {
  /** The view's top in list pixels, rounded down to a step. */
  readonly band: number;
  readonly height: number;
}

function readView(scroller: HTMLElement, list: HTMLElement): ViewState {
  // A document with no layout (jsdom) has no sizes: the window's height stands in.
  const height = scroller.clientHeight > 0 ? scroller.clientHeight : window.innerHeight;
  const listTop = list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
  const viewTop = scroller.scrollTop - listTop;
  const step = Math.max(100, height * STEP_SHARE);
  return { band: Math.floor(viewTop / step) * step, height };
}

/**
 * The span of the list to draw: the scroll view with a screen's height above
 * and below it, in the list's own pixels. It changes only when the view has
 * scrolled half its height, and then at once, so a scroll shows no empty
 * frame. `layoutKey` changes whenever the content above the list or the
 * list's own sizes may have changed.
 */
export function useDrawnSpan(scrollerRef: RefObject<HTMLElement | null>, listRef: RefObject<HTMLElement | null>, layoutKey: unknown): Span {
  const [view, setView] = useState<ViewState>(() => ({ band: 0, height: typeof window === "undefined" ? 800 : window.innerHeight }));
  const viewRef = useRef(view);
  viewRef.current = view;

  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    const list = listRef.current;
    if (!scroller || !list) return;
    const update = (sync: boolean) => {
      const next = readView(scroller, list);
      const last = viewRef.current;
      if (next.band === last.band && next.height === last.height) return;
      viewRef.current = next;
      if (sync) flushSync(() => setView(next));
      else setView(next);
    };
    update(false);
    const onScroll = () => update(true);
    scroller.addEventListener("scroll", onScroll, { passive: true });
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => update(true));
    resized?.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", onScroll);
      resized?.disconnect();
    };
  }, [scrollerRef, listRef, layoutKey]);

  const step = Math.max(100, view.height * STEP_SHARE);
  return { top: view.band - view.height, bottom: view.band + step + 2 * view.height };
}

/**
 * The `data-occurrence` key of the item holding the keyboard focus within the
 * list, so that item stays drawn while scrolled away: removing it would drop
 * the focus to the page and the next Tab would start from the top.
 */
export function useFocusedKey(listRef: RefObject<HTMLElement | null>, attribute: string): string | null {
  const [key, setKey] = useState<string | null>(null);
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    const onFocus = (e: FocusEvent) => {
      const item = (e.target as Element | null)?.closest<HTMLElement>(`[${attribute}]`);
      setKey(item?.getAttribute(attribute) ?? null);
    };
    const onBlur = (e: FocusEvent) => {
      const to = e.relatedTarget instanceof Element ? e.relatedTarget : null;
      if (!to || !list.contains(to)) setKey(null);
    };
    list.addEventListener("focusin", onFocus);
    list.addEventListener("focusout", onBlur);
    return () => {
      list.removeEventListener("focusin", onFocus);
      list.removeEventListener("focusout", onBlur);
    };
  }, [listRef, attribute]);
  return key;
}
