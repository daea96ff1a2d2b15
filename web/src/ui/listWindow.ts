// Long lists keep in the document only the part near their scroll view; the
// rest is stood in for by empty boxes of the same height, so the scroll
// height, the scroll position and the scroll bar stay those of the whole list.
import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { partitionPoint } from "./partitionPoint";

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
  const first = partitionPoint(n, (i) => tops[i] + heights[i] <= span.top);
  // First item from there whose top is at or below the span's bottom.
  const end = first + partitionPoint(n - first, (i) => tops[first + i] < span.bottom);
  return [first, end];
}

/** A run of drawn items [from, to), or the space of the left-out items from `at` on. */
export type Run = { readonly from: number; readonly to: number } | { readonly space: number; readonly at: number };

/**
 * Runs of the drawn indices (ascending) out of `count`, and the space of the
 * items left out between them, from the stack's `tops` laid `gap` apart: the
 * space stands for the items and the gaps among them, the gaps on its two
 * sides stay the list's own.
 */
export function drawnRuns(drawn: readonly number[], tops: Float64Array, count: number, gap: number): Run[] {
  const out: Run[] = [];
  let next = 0;
  let i = 0;
  while (i < drawn.length) {
    const from = drawn[i];
    let to = from + 1;
    while (i + 1 < drawn.length && drawn[i + 1] === to) {
      to++;
      i++;
    }
    i++;
    if (from > next) out.push({ space: tops[from] - gap - tops[next], at: next });
    out.push({ from, to });
    next = to;
  }
  if (count > next) out.push({ space: tops[count] - tops[next], at: next });
  return out;
}

/** Items kept drawn on each side of the focused one: Tab pressed faster than frames come still finds its next stop. */
export const FOCUS_REACH = 8;

/**
 * The indices [from, to) of `count`, with the `focused` one (none when
 * negative) and the `reach` on each side of it added, ascending.
 */
export function withFocused(from: number, to: number, focused: number, count: number, reach = FOCUS_REACH): number[] {
  if (focused < 0) return Array.from({ length: to - from }, (_, i) => from + i);
  const set = new Set<number>();
  for (let i = from; i < to; i++) set.add(i);
  for (let i = Math.max(0, focused - reach); i <= Math.min(count - 1, focused + reach); i++) set.add(i);
  return [...set].sort((a, b) => a - b);
}

/**
 * Heights of items by their shape, learnt from the drawn items: items of one
 * shape are drawn alike, so one measured item stands for all the others; an
 * item that measured otherwise keeps its own figure.
 */
export class ShapeHeights {
  private readonly byShape = new Map<string, number>();
  /** Items whose height differs from their shape's, by shape. */
  private readonly byItem = new Map<string, Map<string, number>>();
  private readonly stale = new Set<string>();
  /** Counts the changes of any figure: what was worked out from an earlier count is out of date. */
  revision = 0;

  constructor(private readonly guesses: Readonly<Record<string, number>>) {}

  get(shape: string, item: string): number {
    // Asked of every item of a long list at each layout: no key text made for it.
    return this.byItem.get(shape)?.get(item) ?? this.byShape.get(shape) ?? this.guesses[shape] ?? 0;
  }

  /**
   * Measured in other faces (a font loaded since): each shape takes the next
   * drawn item's height as its own, and keeps its figure until then.
   */
  forget(): void {
    for (const shape of this.byShape.keys()) this.stale.add(shape);
    this.byItem.clear();
    this.revision++;
  }

  /** Records a drawn item's height; true when that changes a figure in use. jsdom's zero sizes are no measure. */
  learn(shape: string, item: string, height: number): boolean {
    if (!(height > 0)) return false;
    const before = this.get(shape, item);
    const known = this.stale.has(shape) ? undefined : this.byShape.get(shape);
    if (known === undefined) {
      this.byShape.set(shape, height);
      this.stale.delete(shape);
    }
    let items = this.byItem.get(shape);
    if ((known ?? height) === height) items?.delete(item);
    else {
      if (!items) this.byItem.set(shape, (items = new Map()));
      items.set(item, height);
    }
    const changed = this.get(shape, item) !== before || (known === undefined && (this.guesses[shape] ?? 0) !== height);
    if (changed) this.revision++;
    return changed;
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
 * list's own sizes may have changed. The two elements come from callback refs
 * (state), so the listening starts whenever both are there, whichever
 * component holds them.
 */
export function useDrawnSpan(scroller: HTMLElement | null, list: HTMLElement | null, layoutKey: unknown): Span {
  const [view, setView] = useState<ViewState>(() => ({
    band: 0,
    height: typeof window === "undefined" ? 800 : window.innerHeight,
  }));
  const viewRef = useRef(view);
  viewRef.current = view;

  useLayoutEffect(() => {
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
    // Focus scrolls its element into view at once, but the scroll event waits
    // for the next frame: on a busy machine a few quick Tabs reached the end
    // of the drawn part before it followed, and the focus left the list.
    // Not flushed here: focus may come from a commit, which cannot flush;
    // the update runs in the microtask after, before the next key.
    const onFocus = () => update(false);
    list.addEventListener("focusin", onFocus);
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => update(true));
    resized?.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", onScroll);
      list.removeEventListener("focusin", onFocus);
      resized?.disconnect();
    };
  }, [scroller, list, layoutKey]);

  // The same object while the view stays in its step: the drawn runs, and the measuring after them, follow it.
  return useMemo(() => {
    const step = Math.max(100, view.height * STEP_SHARE);
    return { top: view.band - view.height, bottom: view.band + step + 2 * view.height };
  }, [view]);
}

/**
 * A count that grows each time the document's fonts have finished loading,
 * and `sizes` forgotten then: items measured in a fallback face measure
 * otherwise once their own face is there.
 */
export function useFontsLoaded(sizes: ShapeHeights): number {
  const [loads, setLoads] = useState(0);
  useLayoutEffect(() => {
    const fonts = typeof document === "undefined" ? undefined : document.fonts;
    if (!fonts) return;
    const onDone = () => {
      sizes.forget();
      setLoads((n) => n + 1);
    };
    fonts.addEventListener("loadingdone", onDone);
    return () => fonts.removeEventListener("loadingdone", onDone);
  }, [sizes]);
  return loads;
}

/**
 * The `data-occurrence` key of the item holding the keyboard focus within the
 * list, so that item stays drawn while scrolled away: removing it would drop
 * the focus to the page and the next Tab would start from the top.
 */
export function useFocusedKey(list: HTMLElement | null, attribute: string): string | null {
  const [key, setKey] = useState<string | null>(null);
  useLayoutEffect(() => {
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
  }, [list, attribute]);
  return key;
}
