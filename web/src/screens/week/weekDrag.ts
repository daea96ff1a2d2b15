// The pointer arithmetic of the time grid: snapping of moves and resizes,
// drag-to-create ranges, the double-click proposal, the initial scroll and the
// now line. Pixels and minutes only; the components measure and call these.
import { addDays, addMinutes, differenceInCalendarDays } from "date-fns";
import type { Occurrence } from "../../model/records";
import { DRAG_THRESHOLD_PX, HOUR_PX, STEP_MIN, type ShownDay } from "./weekLayout";

const MINUTE_MS = 60_000;

/** Start and end hour of the grid from the settings; nonsense falls back to the whole day. */
export function visibleHours(dayStartHour: unknown, dayEndHour: unknown): { startHour: number; endHour: number } {
  const s = typeof dayStartHour === "number" && Number.isInteger(dayStartHour) ? dayStartHour : 0;
  const e = typeof dayEndHour === "number" && Number.isInteger(dayEndHour) ? dayEndHour : 24;
  if (s < 0 || s > 23 || e < 1 || e > 24 || e <= s) return { startHour: 0, endHour: 24 };
  return { startHour: s, endHour: e };
}

/** True once the pointer travelled more than the threshold on either axis. */
export function passedThreshold(dx: number, dy: number): boolean {
  return Math.abs(dx) > DRAG_THRESHOLD_PX || Math.abs(dy) > DRAG_THRESHOLD_PX;
}

/** Vertical travel in px as minutes, to the nearest step; an exact half step goes later. */
export function snapMinutes(dyPx: number): number {
  // Math.round rounds halves up (towards the later time); "+ 0" turns -0 into 0.
  return Math.round(((dyPx / HOUR_PX) * 60) / STEP_MIN) * STEP_MIN + 0;
}

/** Horizontal travel in whole day columns; 100 px a column when the grid cannot be measured. */
export function columnDelta(dxPx: number, columnWidth: number): number {
  const width = Number.isFinite(columnWidth) && columnWidth > 0 ? columnWidth : 100;
  return Math.round(dxPx / width) + 0;
}

/** Calendar days from the pressed column to the column `dDay` further, clamped to the shown days. */
export function dayDeltaOf(days: readonly ShownDay[], pressedIndex: number, dDay: number): number {
  if (days.length === 0) return 0;
  const target = Math.min(days.length - 1, Math.max(0, pressedIndex + dDay));
  const pressed = days[Math.min(days.length - 1, Math.max(0, pressedIndex))];
  return differenceInCalendarDays(days[target].date, pressed.date);
}

export type DragMode = "move" | "resize";

/**
 * The range a drop gives. A move keeps the wall-clock time across days and
 * then adds the minutes, relative to the occurrence's own time (10:07 one
 * step down lands at 10:22); a resize moves only the end and never leaves
 * less than one step.
 */
export function applyDrag(occ: Occurrence, mode: DragMode, dayDelta: number, dMin: number): { start: Date; end: Date } {
  if (mode === "resize") {
    const end = addMinutes(occ.end, dMin);
    const shortest = occ.start.getTime() + STEP_MIN * MINUTE_MS;
    return { start: occ.start, end: end.getTime() < shortest ? new Date(shortest) : end };
  }
  const start = addMinutes(addDays(occ.start, dayDelta), dMin);
  return { start, end: new Date(start.getTime() + (occ.end.getTime() - occ.start.getTime())) };
}

/** Grid minute under a pointer `offsetPx` below the column's top, within the visible minutes. */
export function gridMinute(offsetPx: number, visibleMinutes: number): number {
  const m = (offsetPx / HOUR_PX) * 60;
  return Math.min(visibleMinutes, Math.max(0, Number.isFinite(m) ? m : 0));
}

export interface CreateState {
  readonly day: number;
  /** Pressed minute, rounded down to a step. */
  readonly a: number;
  /** The other end. */
  readonly b: number;
  readonly moved: boolean;
}

export function createStart(day: number, minute: number): CreateState {
  const a = Math.floor(minute / STEP_MIN) * STEP_MIN;
  return { day, a, b: a + STEP_MIN, moved: false };
}

/** The state after the pointer moved to grid minute t; unchanged (the same object) when b stays. */
export function createMove(state: CreateState, t: number): CreateState {
  const b =
    t >= state.a
      ? Math.max(state.a + STEP_MIN, Math.ceil(t / STEP_MIN) * STEP_MIN)
      : Math.floor(t / STEP_MIN) * STEP_MIN;
  return b === state.b ? state : { ...state, b, moved: true };
}

/** Grid minutes covered: an upward drag ends at the start of the pressed step. */
export function createRange(state: Pick<CreateState, "a" | "b">): { from: number; to: number } {
  const { a, b } = state;
  return { from: Math.min(a, b), to: Math.max(a, b < a ? b + STEP_MIN : b) };
}

/** Minute of day a double-click proposes: the half hour under the pointer, leaving room for 30 minutes. */
export function doubleClickMinute(offsetPx: number, startHour: number, endHour: number): number {
  const halfHours = Math.floor((Math.max(0, offsetPx) / HOUR_PX) * 2);
  return Math.min(startHour * 60 + halfHours * 30, endHour * 60 - 30);
}

/** Scroll offset of the grid when it opens: two hours before now on the current week, else 07:00. */
export function initialScrollTop(todayShown: boolean, now: Date, startHour: number): number {
  const target = todayShown ? Math.max(0, now.getHours() - 2) : 7;
  return Math.max(0, (target - startHour) * HOUR_PX);
}

/** Offset of the now line from the grid's top, or null outside the visible hours. */
export function nowLineTop(now: Date, startHour: number, endHour: number): number | null {
  const minute = now.getHours() * 60 + now.getMinutes() - startHour * 60;
  if (minute < 0 || minute > (endHour - startHour) * 60) return null;
  return (minute / 60) * HOUR_PX;
}

export type BlockSize = "tiny" | "short" | "tall";

export interface BlockGeometry {
  readonly top: number;
  readonly height: number;
  readonly size: BlockSize;
}

/** Tiny blocks hold one centred line, short ones title and time on one line. */
export function blockSize(height: number): BlockSize {
  return height < 30 ? "tiny" : height < 46 ? "short" : "tall";
}

/** Top and height of a block from its clipped minutes; never lower than 18 px. */
export function blockGeometry(startMin: number, endMin: number): BlockGeometry {
  const top = (startMin / 60) * HOUR_PX + 1;
  const height = Math.max(((endMin - startMin) / 60) * HOUR_PX - 2, 18);
  return { top, height, size: blockSize(height) };
}
