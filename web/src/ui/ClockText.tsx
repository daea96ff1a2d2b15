import { useLayoutEffect, useRef, type HTMLAttributes } from "react";
import { drawWithClock, type SecondClock } from "./secondClock";

/**
 * A monospaced text that changes every second (a countdown, a timer's digits),
 * set on its element at each tick without a render. It sits in a box of its
 * own fixed size, as many `ch` wide as it has characters and one line high,
 * that clips it: a text change inside a flex or grid item otherwise lays the
 * whole container out again, and the engine repaints every item of it (on
 * Today the two cards, 926 × 176 px a second, for a 133 × 32 px countdown).
 * The box keeps the text's own baseline, so nothing moves.
 */
export function ClockText({
  clock,
  select,
  hold = false,
  className,
  ...attributes
}: {
  clock: SecondClock;
  /** The text at a moment; a new function draws afresh. */
  select: (ms: number) => string;
  /** Keeps the text it has and takes no ticks. */
  hold?: boolean;
  className?: string;
} & Omit<HTMLAttributes<HTMLSpanElement>, "className" | "children">) {
  const box = useRef<HTMLSpanElement>(null);
  const inner = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const outer = box.current;
    const text = inner.current;
    if (!outer || !text) return;
    const draw = (value: string) => {
      const width = `${value.length}ch`;
      if (outer.style.width !== width) outer.style.width = width;
      text.textContent = value;
    };
    if (!hold) return drawWithClock(clock, select, draw);
    draw(select(clock.now()));
  }, [clock, select, hold]);
  return (
    <span
      ref={box}
      {...attributes}
      className={`inline-block h-[1lh] overflow-clip whitespace-nowrap ${className ?? ""}`}
    >
      <span ref={inner} />
    </span>
  );
}
