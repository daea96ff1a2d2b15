// A one-second clock for a window's page, read by the few parts that change
// every second (countdowns, bars, dots, timers); the screen or card around
// them follows it only by the minute, so a second redraws those parts alone.
import { useRef, useSyncExternalStore } from "react";

export interface SecondClock {
  /** The moment of the last tick, in milliseconds. */
  now(): number;
  subscribe(listener: () => void): () => void;
}

/** The page is out of sight (its window hidden): nothing it draws is seen. */
export const pageHidden = () => typeof document !== "undefined" && document.visibilityState === "hidden";

/**
 * Ticks every `intervalMs` from its first reader on, while anyone reads it
 * and the page is shown. What it drives is only drawn: a window closed to
 * the tray has nothing to draw, and a second's render of a whole screen
 * there was most of the hidden program's CPU. Shown again, it ticks at once.
 */
export function createSecondClock(intervalMs = 1000): SecondClock {
  let current = Date.now();
  let timer: ReturnType<typeof setInterval> | null = null;
  const listeners = new Set<() => void>();
  const tick = () => {
    current = Date.now();
    for (const l of [...listeners]) l();
  };
  const stop = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  const run = () => {
    if (listeners.size === 0 || pageHidden()) stop();
    else timer ??= setInterval(tick, intervalMs);
  };
  const onVisibility = () => {
    const wasRunning = timer !== null;
    run();
    if (!wasRunning && timer !== null) tick();
  };
  return {
    now: () => current,
    subscribe(listener) {
      if (listeners.size === 0 && typeof document !== "undefined")
        document.addEventListener("visibilitychange", onVisibility);
      listeners.add(listener);
      run();
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && typeof document !== "undefined")
          document.removeEventListener("visibilitychange", onVisibility);
        run();
      };
    },
  };
}

const noSubscription = () => () => undefined;

/**
 * What `select` makes of the clock's moment; re-renders only when that
 * changes. While `hold` is on: the value it had when the hold began, and no
 * re-render from the clock at all.
 */
export function useClock<T>(clock: SecondClock, select: (ms: number) => T, hold = false): T {
  const live = useSyncExternalStore(hold ? noSubscription : clock.subscribe, () => select(clock.now()));
  const held = useRef(live);
  if (!hold) held.current = live;
  return held.current;
}

const itself = (ms: number) => ms;

/** The clock's moment itself, every tick. */
export function useClockMs(clock: SecondClock, hold = false): number {
  return useClock(clock, itself, hold);
}

/**
 * Draws what `select` makes of the clock's moment through `draw`: at once,
 * then at each tick that changes it. For the few texts and colours that
 * change every second: set straight on their element, a second costs no
 * render, whose work and garbage every second were about a third of an idle
 * screen's cost. Answers the end of the following.
 */
export function drawWithClock<T>(clock: SecondClock, select: (ms: number) => T, draw: (value: T) => void): () => void {
  let drawn = select(clock.now());
  draw(drawn);
  return clock.subscribe(() => {
    const value = select(clock.now());
    if (Object.is(value, drawn)) return;
    drawn = value;
    draw(value);
  });
}
