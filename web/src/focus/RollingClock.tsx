import type { CSSProperties } from "react";

/** Minutes (held at 99) and seconds of the whole seconds left, rounded up, two digits each. */
export function clockDigits(ms: number): { minutes: string; seconds: string } {
  const s = Math.ceil(Math.max(0, ms) / 1000);
  return {
    minutes: String(Math.min(99, Math.floor(s / 60))).padStart(2, "0"),
    seconds: String(s % 60).padStart(2, "0"),
  };
}

const ROLL: CSSProperties = { transition: "transform 500ms cubic-bezier(0.22, 1, 0.36, 1)" };

/**
 * One digit as a strip of 0–9 moved up by its value, so a change rolls
 * instead of jumping. The roll is the dial's one motion between seconds:
 * the last digit's half second of it is what the running timer costs.
 */
function DigitColumn({ digit }: { digit: string }) {
  const value = Number(digit);
  return (
    <span aria-hidden="true" className="inline-block h-[1em] w-[0.62em] overflow-hidden leading-none">
      <span className="flex flex-col" style={{ ...ROLL, transform: `translateY(-${value}em)` }}>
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
