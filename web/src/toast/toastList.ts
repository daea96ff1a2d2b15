// The toast window's list as pure steps over immutable items, newest first.
import type { ToastPayload } from "../platform/toastPayload";

export const TOAST_WIDTH = 500;
export const MAX_SHOWN = 3;
export const TICK_MS = 250;
export const UNDO_MS = 6000;
export const EXIT_MS = 260;

export interface ToastItem extends ToastPayload {
  /** Milliseconds of life left; Infinity stays until closed. */
  readonly left: number;
  readonly leaving: boolean;
  readonly marked: boolean;
}

const fullLife = (p: ToastPayload) => (p.ttl > 0 ? p.ttl : Infinity);

// The queue holds whatever a page sent; a value that cannot be drawn is dropped.
function isPayload(value: unknown): value is ToastPayload {
  if (typeof value !== "object" || value === null) return false;
  const v = value as Record<string, unknown>;
  return typeof v.id === "string" && typeof v.title === "string" && typeof v.body === "string";
}

function itemOf(p: ToastPayload): ToastItem {
  return { ...p, ttl: typeof p.ttl === "number" ? p.ttl : 0, left: fullLife(p), leaving: false, marked: false };
}

/** Newly taken values (oldest first) go on top; beyond the newest three, toasts slide out. */
export function mergeTaken(items: readonly ToastItem[], taken: readonly unknown[]): readonly ToastItem[] {
  const fresh = taken.filter(isPayload).reverse().map(itemOf);
  if (fresh.length === 0) return items;
  let shown = 0;
  return [...fresh, ...items].map((item) => {
    if (item.leaving) return item;
    shown += 1;
    return shown > MAX_SHOWN ? { ...item, leaving: true } : item;
  });
}

const counts = (i: ToastItem) => !i.leaving && Number.isFinite(i.left);

export function anyCounting(items: readonly ToastItem[]): boolean {
  return items.some(counts);
}

/** One countdown step: a toast whose life runs out starts leaving. */
export function tick(items: readonly ToastItem[]): readonly ToastItem[] {
  return items.map((i) => {
    if (!counts(i)) return i;
    const left = i.left - TICK_MS;
    return left > 0 ? { ...i, left } : { ...i, leaving: true };
  });
}

function change(items: readonly ToastItem[], id: string, fn: (i: ToastItem) => ToastItem): readonly ToastItem[] {
  return items.map((i) => (i.id === id && !i.leaving ? fn(i) : i));
}

export const startLeaving = (items: readonly ToastItem[], id: string) =>
  change(items, id, (i) => ({ ...i, leaving: true }));
export const markDone = (items: readonly ToastItem[], id: string) =>
  change(items, id, (i) => ({ ...i, marked: true, left: UNDO_MS }));
export const undoDone = (items: readonly ToastItem[], id: string) =>
  change(items, id, (i) => ({ ...i, marked: false, left: fullLife(i) }));

export function leavingIds(items: readonly ToastItem[]): string[] {
  return items.filter((i) => i.leaving).map((i) => i.id);
}

export function removeIds(items: readonly ToastItem[], ids: readonly string[]): readonly ToastItem[] {
  const gone = new Set(ids);
  return items.filter((i) => !gone.has(i.id));
}
