import { useLayoutEffect, useRef, type CSSProperties } from "react";
import { pageHidden } from "../ui/secondClock";

/** Minutes (held at 99) and seconds of the whole seconds left, rounded up, two digits each. */
export function clockDigits(ms: number): { minutes: string; seconds: string } {
  const s = Math.ceil(Math.max(0, ms) / 1000);
  return {
    minutes: String(Math.min(99, Math.floor(s / 60))).padStart(2, "0"),
    seconds: String(s % 60).padStart(2, "0"),
  };
}

export const ROLL_MS = 500;
const FRAME_MS = 1000 / 60;

/** cubic-bezier(x1, y1, x2, y2) as CSS defines it: the progress y at time share x. */
function cubicBezier(x1: number, y1: number, x2: number, y2: number): (x: number) => number {
  const at = (a: number, b: number, t: number) => 3 * a * t * (1 - t) ** 2 + 3 * b * t * t * (1 - t) + t ** 3;
  return (x) => {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // x(t) rises monotonically for these control points: halve until it is found.
    let lo = 0;
    let hi = 1;
    for (let i = 0; i < 30; i++) {
      const mid = (lo + hi) / 2;
      if (at(x1, x2, mid) < x) lo = mid;
      else hi = mid;
    }
    return at(y1, y2, (lo + hi) / 2);
  };
}

const ease = cubicBezier(0.22, 1, 0.36, 1);

export interface RollStep {
  /** ms after the roll starts */
  at: number;
  /** shift in CSS px */
  px: number;
}

/**
 * The positions of a roll from one shift to another, sampled at the
 * screen's 60 Hz, held to whole device pixels and kept only where that
 * pixel changes; the last one is the target, at the latest when the
 * roll's 500 ms are up.
 */
export function rollSteps(fromPx: number, toPx: number, pixelRatio: number): RollStep[] {
  const steps: RollStep[] = [];
  const frames = Math.round(ROLL_MS / FRAME_MS);
  const target = Math.round(toPx * pixelRatio);
  let last = Math.round(fromPx * pixelRatio);
  for (let i = 1; i <= frames; i++) {
    const device = Math.round((fromPx + (toPx - fromPx) * ease(i / frames)) * pixelRatio);
    if (device === last && i < frames) continue;
    const at = Math.round(i * FRAME_MS);
    // The curve's tail lies within half a pixel of the place: nothing of it would show.
    if (device === target || i === frames) {
      steps.push({ at, px: toPx });
      break;
    }
    steps.push({ at, px: device / pixelRatio });
    last = device;
  }
  return steps;
}

const reducedMotion = () =>
  typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

/**
 * Rolls the strip to its digit by setting its shift from timers, one per
 * pixel it moves. A CSS transition had the engine paint a frame at every
 * 60 Hz tick of its half second, most of them the same pixels again: the
 * running timer's whole cost. Hidden, with reduced motion, or unmeasurable,
 * it jumps.
 */
function useRoll(value: number) {
  const strip = useRef<HTMLSpanElement>(null);
  // The digit last drawn at rest, or the pixel shift a roll has reached.
  const shown = useRef<{ digit: number } | { px: number } | null>(null);
  useLayoutEffect(() => {
    const el = strip.current;
    if (!el) return;
    const rest = `translateY(-${value}em)`;
    const em = parseFloat(getComputedStyle(el).fontSize);
    const from = shown.current;
    if (from === null || !(em > 0) || pageHidden() || reducedMotion()) {
      el.style.transform = rest;
      shown.current = { digit: value };
      return;
    }
    const fromPx = "px" in from ? from.px : from.digit * em;
    const timers = rollSteps(fromPx, value * em, window.devicePixelRatio || 1).map(({ at, px }, i, all) =>
      window.setTimeout(() => {
        const last = i === all.length - 1;
        el.style.transform = last ? rest : `translateY(-${px}px)`;
        shown.current = last ? { digit: value } : { px };
      }, at),
    );
    return () => timers.forEach((t) => window.clearTimeout(t));
  }, [value]);
  return strip;
}

/** One digit as a strip of 0–9 moved up by its value, so a change rolls instead of jumping. */
function DigitColumn({ digit }: { digit: string }) {
  const strip = useRoll(Number(digit));
  return (
    <span aria-hidden="true" className="inline-block h-[1em] w-[0.62em] overflow-hidden leading-none">
      <span ref={strip} className="flex flex-col">
        {"0123456789".split("").map((d) => (
          <span key={d} className="h-[1em] text-center leading-none">
            {d}
          </span>
        ))}
      </span>
    </span>
  );
}

export interface RollingClockProps {
  ms: number;
  className?: string;
  style?: CSSProperties;
}

export function RollingClock({ ms, className, style }: RollingClockProps) {
  const { minutes, seconds } = clockDigits(ms);
  const label = `${minutes}:${seconds}`;
  return (
    <span
      role="timer"
      aria-label={label}
      className={`inline-flex items-center font-mono tabular-nums leading-none ${className ?? ""}`}
      style={style}
    >
      <DigitColumn digit={minutes[0]} />
      <DigitColumn digit={minutes[1]} />
      <span aria-hidden="true" className="opacity-60">
        :
      </span>
      <DigitColumn digit={seconds[0]} />
      <DigitColumn digit={seconds[1]} />
    </span>
  );
}
