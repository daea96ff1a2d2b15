// Dragging a month chip to another day. The state lives only while the
// pointer is pressed; captured pointer events bubble to the grid.
import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { moveWithPrompt, openOccurrenceEditor } from "../../flows/eventFlows";
import type { Occurrence } from "../../model/records";
import { dayOfElement, dropRange, MONTH_DRAG_THRESHOLD_PX } from "./monthModel";

export interface ChipDrag {
  readonly occ: Occurrence;
  readonly x0: number;
  readonly y0: number;
  readonly x: number;
  readonly y: number;
  readonly moved: boolean;
  /** "yyyy-MM-dd" of the day cell under the pointer. */
  readonly over: string | null;
}

/** The day cell under a point on screen. */
export function dayAtPoint(x: number, y: number, doc: Document = document): string | null {
  return dayOfElement(doc.elementFromPoint(x, y));
}

export function useChipDrag() {
  const ref = useRef<ChipDrag | null>(null);
  const [drag, setDrag] = useState<ChipDrag | null>(null);
  const set = (next: ChipDrag | null) => {
    ref.current = next;
    setDrag(next);
  };

  const press = useCallback((e: ReactPointerEvent<HTMLElement>, occ: Occurrence) => {
    if (e.button !== 0) return;
    try {
      e.currentTarget.setPointerCapture(e.pointerId);
    } catch {
      // the pointer is already gone; the release will still come
    }
    set({ occ, x0: e.clientX, y0: e.clientY, x: e.clientX, y: e.clientY, moved: false, over: null });
  }, []);

  const onPointerMove = useCallback((e: ReactPointerEvent<HTMLElement>) => {
    const d = ref.current;
    if (!d) return;
    const moved = d.moved || Math.hypot(e.clientX - d.x0, e.clientY - d.y0) > MONTH_DRAG_THRESHOLD_PX;
    set({ ...d, x: e.clientX, y: e.clientY, moved, over: moved ? dayAtPoint(e.clientX, e.clientY) : null });
  }, []);

  const onPointerUp = useCallback(() => {
    const d = ref.current;
    set(null);
    if (!d) return;
    if (!d.moved) {
      openOccurrenceEditor(d.occ.event, d.occ.date);
      return;
    }
    const range = dropRange(d.occ, d.over);
    if (range) void moveWithPrompt(d.occ, range.start, range.end);
  }, []);

  const onPointerCancel = useCallback(() => set(null), []);

  return { drag, press, onPointerMove, onPointerUp, onPointerCancel };
}
