// Pointer handling of the time grid: moving and resizing blocks, and
// dragging over empty time to create. The states live only while the
// pointer is pressed; captured pointer events bubble to the grid, which
// handles every move, release and cancel here.
import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { moveWithPrompt, openNewEvent, openOccurrenceEditor } from "../../flows/eventFlows";
import type { Occurrence } from "../../model/records";
import { uiStore } from "../../ui/uiStore";
import {
  applyDrag,
  columnDelta,
  createMove,
  createRange,
  createStart,
  dayDeltaOf,
  gridMinute,
  passedThreshold,
  snapMinutes,
  type CreateState,
  type DragMode,
} from "./weekDrag";
import type { Segment, ShownDay } from "./weekLayout";

export interface MoveState {
  readonly occ: Occurrence;
  readonly mode: DragMode;
  readonly x0: number;
  readonly y0: number;
  readonly dMin: number;
  readonly dDay: number;
  readonly moved: boolean;
  /** Index of the day column the press happened in. */
  readonly pressed: number;
}

interface CreateDrag extends CreateState {
  /** Top of the pressed column on screen at the press. */
  readonly top: number;
}

export interface GridPointer {
  move: MoveState | null;
  create: CreateState | null;
  pressBlock(e: ReactPointerEvent<HTMLElement>, seg: Segment, mode: DragMode): void;
  pressColumn(e: ReactPointerEvent<HTMLElement>, day: number): void;
  onPointerMove(e: ReactPointerEvent<HTMLElement>): void;
  onPointerUp(e: ReactPointerEvent<HTMLElement>): void;
  onPointerCancel(): void;
}

export interface GridGeometry {
  readonly days: readonly ShownDay[];
  readonly startHour: number;
  readonly visibleMinutes: number;
  /** Width of one day column in px, or 0 when it cannot be measured. */
  columnWidth(): number;
}

export function useGridPointer(geometry: GridGeometry): GridPointer {
  const geo = useRef(geometry);
  geo.current = geometry;
  const moveRef = useRef<MoveState | null>(null);
  const createRef = useRef<CreateDrag | null>(null);
  const [move, setMove] = useState<MoveState | null>(null);
  const [create, setCreate] = useState<CreateState | null>(null);

  const clear = useCallback(() => {
    moveRef.current = null;
    createRef.current = null;
    setMove(null);
    setCreate(null);
  }, []);

  const pressBlock = useCallback((e: ReactPointerEvent<HTMLElement>, seg: Segment, mode: DragMode) => {
    if (e.button !== 0) return;
    // Never a drag-to-create of the column below.
    e.stopPropagation();
    capture(e);
    const state: MoveState = {
      occ: seg.occ,
      mode,
      x0: e.clientX,
      y0: e.clientY,
      dMin: 0,
      dDay: 0,
      moved: false,
      pressed: seg.day,
    };
    moveRef.current = state;
    setMove(state);
  }, []);

  const pressColumn = useCallback((e: ReactPointerEvent<HTMLElement>, day: number) => {
    // Only the column's own background counts, never a block, a counter or the preview.
    if (e.button !== 0 || e.target !== e.currentTarget) return;
    const top = e.currentTarget.getBoundingClientRect().top;
    capture(e);
    const state: CreateDrag = { ...createStart(day, gridMinute(e.clientY - top, geo.current.visibleMinutes)), top };
    createRef.current = state;
    setCreate(state);
  }, []);

  const onPointerMove = useCallback((e: ReactPointerEvent<HTMLElement>) => {
    const m = moveRef.current;
    if (m) {
      const dx = e.clientX - m.x0;
      const dy = e.clientY - m.y0;
      const moved = m.moved || passedThreshold(dx, dy);
      const dMin = snapMinutes(dy);
      const dDay = m.mode === "move" ? columnDelta(dx, geo.current.columnWidth()) : 0;
      if (moved !== m.moved || dMin !== m.dMin || dDay !== m.dDay) {
        const next = { ...m, moved, dMin, dDay };
        moveRef.current = next;
        setMove(next);
      }
      return;
    }
    const c = createRef.current;
    if (c) {
      const next = createMove(c, gridMinute(e.clientY - c.top, geo.current.visibleMinutes));
      if (next !== c) {
        createRef.current = { ...next, top: c.top };
        setCreate(next);
      }
    }
  }, []);

  const onPointerUp = useCallback(
    (e: ReactPointerEvent<HTMLElement>) => {
      const m = moveRef.current;
      const c = createRef.current;
      clear();
      const { days, startHour } = geo.current;
      if (m) {
        if (!m.moved) {
          const ui = uiStore.getState();
          if (e.ctrlKey || e.metaKey || ui.selection.length > 0) ui.toggleSelect(m.occ);
          else openOccurrenceEditor(m.occ.event, m.occ.date);
          return;
        }
        const range = applyDrag(m.occ, m.mode, dayDeltaOf(days, m.pressed, m.dDay), m.dMin);
        void moveWithPrompt(m.occ, range.start, range.end);
        return;
      }
      if (c && c.moved) {
        const day = days[c.day]?.date;
        if (!day) return;
        const { from, to } = createRange(c);
        openNewEvent(new Date(day.getFullYear(), day.getMonth(), day.getDate(), startHour, from), to - from);
      }
    },
    [clear],
  );

  return { move, create, pressBlock, pressColumn, onPointerMove, onPointerUp, onPointerCancel: clear };
}

function capture(e: ReactPointerEvent<HTMLElement>): void {
  try {
    e.currentTarget.setPointerCapture(e.pointerId);
  } catch {
    // A pointer that is already gone cannot be captured; the drag still works inside the grid.
  }
}
