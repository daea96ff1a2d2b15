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

/** The phase's progress as an arc from the top, with the children in its middle. */
export function FocusRing({ focus, color, size, stroke, now, children }: FocusRingProps) {
  const r = (size - stroke) / 2;
  const c = 2 * Math.PI * r;
  const { progress } = phaseProgress(focus, now);
  const arc = focus.phase === "work" ? color : BREAK_COLOR;
  return (
    <div className="relative inline-grid shrink-0 place-items-center" style={{ width: size, height: size }}>
      <svg width={size} height={size} viewBox={`0 0 ${size} ${size}`} className="absolute inset-0 -rotate-90" aria-hidden="true">
        <circle cx={size / 2} cy={size / 2} r={r} fill="none" stroke="var(--c-glass)" strokeWidth={stroke} />
        {/* A new circle for every phase, so the arc never animates backwards. */}
        <circle
          key={focus.phaseStart}
          data-progress={progress}
          cx={size / 2}
          cy={size / 2}
          r={r}
          fill="none"
          stroke={arc}
          strokeWidth={stroke}
          strokeLinecap="round"
          strokeDasharray={`${c * progress} ${c}`}
          style={{
            opacity: progress <= 0.002 ? 0 : 1,
            filter: `drop-shadow(0 0 6px ${arc}66)`,
            transition: "stroke-dasharray 1000ms linear, stroke 1000ms linear",
          }}
        />
      </svg>
      <div className="relative flex flex-col items-center justify-center text-center">{children}</div>
    </div>
  );
}
