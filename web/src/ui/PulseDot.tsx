import { useCallback, useLayoutEffect, useRef, type RefObject } from "react";
import { drawWithClock, type SecondClock } from "./secondClock";

/** Dimmed on odd seconds: the pulse's two states, a second each. */
export function pulseDimmed(ms: number): boolean {
  return Math.floor(ms / 1000) % 2 === 1;
}

/** A colour at half its strength: a pulse's dim step, drawn without an opacity layer. */
export function dimmedColor(color: string): string {
  return `color-mix(in srgb, ${color} 50%, transparent)`;
}

/**
 * A ref for an element that pulses with the clock's seconds, full then dim,
 * drawn on the element without a render: `data-pulse` says the step, and
 * `paint` (kept stable) colours it.
 */
export function useClockPulse<T extends HTMLElement>(
  clock: SecondClock,
  paint: (el: T, dimmed: boolean) => void,
): RefObject<T | null> {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    return drawWithClock(clock, pulseDimmed, (dimmed) => {
      el.dataset.pulse = dimmed ? "dim" : "full";
      paint(el, dimmed);
    });
  }, [clock, paint]);
  return ref;
}

/**
 * The pulsing dot of what is on now. It steps with the second clock, full
 * then half, drawn in the same repaint as the second's other changes: an
 * endless CSS animation had the engine repaint and hand over a frame some
 * sixty times a second, which without compositing kept a tenth of a core busy.
 * Dimmed by its colour, not by opacity: an opacity below 1 gives the dot a
 * layer of its own, which the engine would make and drop again every second.
 */
export function ClockPulseDot({
  clock,
  color,
  className = "size-2",
}: {
  clock: SecondClock;
  color: string;
  className?: string;
}) {
  const paint = useCallback(
    (el: HTMLSpanElement, dimmed: boolean) => {
      el.style.backgroundColor = dimmed ? dimmedColor(color) : color;
    },
    [color],
  );
  return <span ref={useClockPulse(clock, paint)} className={`${className} rounded-full`} />;
}
