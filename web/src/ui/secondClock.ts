// A one-second clock for a window's page, read by the few parts that change
// every second (countdowns, bars, dots, timers); the screen or card around
// them follows it only by the minute, so a second redraws those parts alone.
import { useRef, useSyncExternalStore } from "react";

export interface SecondClock {
  /**
   * The current whole second, in milliseconds, read afresh: it agrees with a
   * moment any action takes now (a resumed timer), and what is shown of it
   * changes exactly at its ticks.
   */
  now(): number;
  /** `whileHidden`: called also while the page is out of sight (a timer that must run on). */
  subscribe(listener: () => void, options?: { whileHidden?: boolean }): () => void;
}

/** The page is out of sight (its window hidden): nothing it draws is seen. */
export const pageHidden = () => typeof document !== "undefined" && document.visibilityState === "hidden";

const SECOND = 1000;
const wholeSecond = (ms: number) => Math.floor(ms / SECOND) * SECOND;

/**
 * Ticks on each whole second while anyone reads it: drawing readers only
 * while the page is shown, `whileHidden` ones always. What drawing readers
 * drive is only drawn: a window closed to the tray has nothing to draw, and
 * a second's render of a whole screen there was most of the hidden
 * program's CPU. Shown again, they tick at once.
 */
export function createSecondClock(): SecondClock {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const drawing = new Set<() => void>();
  const always = new Set<() => void>();
  const wanted = () => always.size > 0 || (drawing.size > 0 && !pageHidden());
  const schedule = () => {
    // Timers wake a little after the second they were set for; one woken a
    // little early only sets the next for the second it missed.
    timer = setTimeout(tick, SECOND - (Date.now() % SECOND));
  };
  const tick = () => {
    timer = null;
    if (wanted()) schedule();
    for (const l of [...always]) l();
    if (!pageHidden()) for (const l of [...drawing]) l();
  };
  const run = () => {
    if (!wanted()) {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    } else if (timer === null) schedule();
  };
  const onVisibility = () => {
    run();
    if (!pageHidden()) for (const l of [...drawing]) l();
  };
  return {
    now: () => wholeSecond(Date.now()),
    subscribe(listener, options) {
      const set = options?.whileHidden ? always : drawing;
      if (drawing.size === 0 && set === drawing && typeof document !== "undefined")
        document.addEventListener("visibilitychange", onVisibility);
      set.add(listener);
      run();
      return () => {
        if (!set.delete(listener)) return;
        if (drawing.size === 0 && set === drawing && typeof document !== "undefined")
          document.removeEventListener("visibilitychange", onVisibility);
        run();
      };
    },
  };
}

/** The page's one second clock: the screens' countdowns and the focus timer's advance tick together. */
export const pageClock: SecondClock = createSecondClock();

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
