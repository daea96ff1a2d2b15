// The widget's clock, read by the few parts that change every second (the
// countdown, the bar, the timers) and by the card, which follows it only by
// the minute. It wakes the page on the next whole second only while a
// per-second part is shown, else on the next whole minute: a card with
// nothing counting down stays idle between minutes.
import { useCallback, useRef, useSyncExternalStore } from "react";

export const SECOND_MS = 1000;
export const MINUTE_MS = 60_000;

export interface SecondClock {
  /** The moment of the last tick, in milliseconds. */
  now(): number;
  /** `periodMs`: how often this reader's value can change (whole seconds or minutes). */
  subscribe(listener: () => void, periodMs?: number): () => void;
}

/** Ticks on the boundaries of its readers' shortest period, while anyone reads it. */
export function createSecondClock(): SecondClock {
  let current = Date.now();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let period = Infinity;
  const listeners = new Map<() => void, number>();
  const stop = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const schedule = (delay: number) => {
    stop();
    timer = setTimeout(tick, delay);
  };
  const next = () => period - (Date.now() % period);
  function tick() {
    timer = null;
    current = Date.now();
    for (const l of [...listeners.keys()]) l();
    if (listeners.size > 0) schedule(next());
  }
  const shortest = () => Math.min(...listeners.values());
  return {
    now: () => current,
    subscribe(listener, periodMs = SECOND_MS) {
      listeners.set(listener, periodMs);
      const before = period;
      period = shortest();
      // A reader of a shorter period gets a fresh moment at once: the last
      // tick may be up to a minute old.
      if (period < before) schedule(before === Infinity && Date.now() - current < period ? next() : 0);
      return () => {
        if (!listeners.delete(listener)) return;
        const before = period;
        period = listeners.size === 0 ? Infinity : shortest();
        if (listeners.size === 0) stop();
        else if (period > before) schedule(next());
      };
    },
  };
}

/**
 * What `select` makes of the clock's moment; re-renders only when that
 * changes. `periodMs`: how often that can change. While `hold` is on: the
 * value it had when the hold began, and no re-render from the clock at all.
 */
export function useClock<T>(clock: SecondClock, select: (ms: number) => T, hold = false, periodMs = SECOND_MS): T {
  const subscribe = useCallback((listener: () => void) => (hold ? () => undefined : clock.subscribe(listener, periodMs)), [clock, hold, periodMs]);
  const live = useSyncExternalStore(subscribe, () => select(clock.now()));
  const held = useRef(live);
  if (!hold) held.current = live;
  return held.current;
}

const itself = (ms: number) => ms;

/** The clock's moment itself, every second. */
export function useClockMs(clock: SecondClock, hold = false): number {
  return useClock(clock, itself, hold);
}
