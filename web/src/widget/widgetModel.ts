// What the widget shows and how its window behaves, as pure functions.
import type { Occurrence } from "../model/records";

export const WIDGET_POS_STORAGE_KEY = "trelvik.widget-pos";
/** Set once the widget has been shown: the main window then prepares it early. */
export const WIDGET_USED_STORAGE_KEY = "trelvik.widget-used";
export const WIDGET_WIDTH = 320;
export const WIDGET_RELOAD_MS = 300_000;
export const FADE_DELAY_MS = 2500;
export const NO_COLOR = "#c4b5fd";

export type WidgetSize = "s" | "m" | "l";

export function widgetSize(value: string): WidgetSize {
  return value === "s" || value === "l" ? value : "m";
}

export interface WidgetAgenda {
  readonly current: Occurrence | null;
  readonly next: Occurrence | null;
  /** The second to fourth upcoming. */
  readonly later: readonly Occurrence[];
}

/** From today's and tomorrow's occurrences: what is on now, next and after it; all-day ones do not count. */
export function widgetAgenda(occurrences: readonly Occurrence[], now: Date): WidgetAgenda {
  const t = now.getTime();
  const timed = occurrences.filter((o) => !o.event.allDay).sort((a, b) => a.start.getTime() - b.start.getTime());
  const current = timed.find((o) => o.start.getTime() <= t && t < o.end.getTime()) ?? null;
  const upcoming = timed.filter((o) => o.start.getTime() > t);
  return { current, next: upcoming[0] ?? null, later: upcoming.slice(1, 4) };
}

/** The elapsed share of an occurrence, 0 to 1. */
export function elapsedOf(occ: Occurrence, now: Date): number {
  const share = (now.getTime() - occ.start.getTime()) / Math.max(1, occ.end.getTime() - occ.start.getTime());
  return Math.min(1, Math.max(0, share));
}

/** The card's opacity: the setting's, halved while fading is on and the card is not awake. */
export function cardOpacity(opacityPercent: number, fade: boolean, awake: boolean): number {
  const full = Math.min(100, Math.max(0, opacityPercent)) / 100;
  return fade && !awake ? full / 2 : full;
}

/** The window's height for the card's: rounded up, plus its 1 px frame above and below. */
export function windowHeight(cardHeight: number): number {
  return Math.ceil(cardHeight) + 2;
}

export interface WidgetPosition {
  readonly x: number;
  readonly y: number;
}

export function parseWidgetPosition(text: string | null): WidgetPosition | null {
  if (text === null) return null;
  try {
    const v: unknown = JSON.parse(text);
    if (typeof v !== "object" || v === null) return null;
    const { x, y } = v as Record<string, unknown>;
    return typeof x === "number" && typeof y === "number" && Number.isFinite(x) && Number.isFinite(y) ? { x, y } : null;
  } catch {
    return null;
  }
}

export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

const overlaps = (a: Rect, b: Rect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

function gap(a: Rect, b: Rect): number {
  const dx = Math.max(0, b.x - (a.x + a.width), a.x - (b.x + b.width));
  const dy = Math.max(0, b.y - (a.y + a.height), a.y - (b.y + b.height));
  return Math.hypot(dx, dy);
}

const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(v, Math.max(lo, hi)));

/**
 * Where a window at `pos` goes: unchanged while any part of it is on a
 * monitor; otherwise wholly onto the nearest monitor (one was unplugged).
 * Without monitors to go by, unchanged.
 */
export function ontoMonitors(
  pos: WidgetPosition,
  size: { width: number; height: number },
  monitors: readonly Rect[],
): WidgetPosition {
  const win: Rect = { ...pos, ...size };
  if (monitors.length === 0 || monitors.some((m) => overlaps(win, m))) return pos;
  const nearest = monitors.reduce((best, m) => (gap(win, m) < gap(win, best) ? m : best));
  return {
    x: clamp(pos.x, nearest.x, nearest.x + nearest.width - size.width),
    y: clamp(pos.y, nearest.y, nearest.y + nearest.height - size.height),
  };
}
