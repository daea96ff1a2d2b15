import type { ReactNode } from "react";
import { phaseProgress, type FocusSession } from "./focusSession";

export const BREAK_COLOR = "#c4b5fd";

export interface FocusRingProps {
  focus: FocusSession;
  color: string;
  size: number;
  stroke: number;
  /** The current time; now when not given. */
  now?: number;
  children?: ReactNode;
}

/**
 * The arc's length held to whole device pixels: every change of the dash is
 * a repaint, which costs the same for a fraction of a pixel, and a 25 minute
 * phase grows the home dial's arc by a third of a pixel a second.
 */
export function steppedArc(circumference: number, progress: number, pixelRatio: number): number {
  const ratio = pixelRatio > 0 ? pixelRatio : 1;
  return Math.round(circumference * progress * ratio) / ratio;
}

/**
 * The phase's progress as an arc from the top, with the children in its
 * middle. The arc steps without a transition: a second-long one restarted
 * every second kept the page repainting without pause.
 */
export function FocusRing({ focus, color, size, stroke, now, children }: FocusRingProps) {
  const r = (size - stroke) / 2;
  const c = 2 * Math.PI * r;
  const { progress } = phaseProgress(focus, now);
  const dash = steppedArc(c, progress, window.devicePixelRatio);
  const arc = focus.phase === "work" ? color : BREAK_COLOR;
  return (
    <div className="relative inline-grid shrink-0 place-items-center" style={{ width: size, height: size }}>
      <svg
        width={size}
        height={size}
        viewBox={`0 0 ${size} ${size}`}
        className="absolute inset-0 -rotate-90"
        aria-hidden="true"
      >
        <circle cx={size / 2} cy={size / 2} r={r} fill="none" stroke="var(--c-glass)" strokeWidth={stroke} />
        {/* A new circle for every phase, so the arc never animates backwards. */}
        <circle
          key={focus.phaseStart}
          data-progress={dash / c}
          cx={size / 2}
          cy={size / 2}
          r={r}
          fill="none"
          stroke={arc}
          strokeWidth={stroke}
          strokeLinecap="round"
          strokeDasharray={`${dash} ${c}`}
          style={{
            opacity: progress <= 0.002 ? 0 : 1,
            filter: `drop-shadow(0 0 6px ${arc}66)`,
            transition: "stroke 1000ms linear",
          }}
        />
      </svg>
      <div className="relative flex flex-col items-center justify-center text-center">{children}</div>
    </div>
  );
}
