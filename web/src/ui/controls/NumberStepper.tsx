import { Minus, Plus } from "lucide-react";
import { useState } from "react";
import { joinClassNames } from "../classNames";
import { clampStepper, digitsOf, stepperValueOf } from "./controlText";

export interface NumberStepperProps {
  value: number;
  onChange(value: number): void;
  min?: number;
  max?: number;
  className?: string;
  /** The box's accessible name. */
  label?: string;
}

const stepButton =
  "inline-flex size-7 items-center justify-center rounded-full text-muted transition-colors duration-150 hover:bg-hover hover:text-fg disabled:pointer-events-none disabled:opacity-40";

/**
 * An integer within min..max. While the box is being typed in, a number
 * inside the bounds is reported at once and anything else waits for the
 * box to be left (or Enter), where it is clamped: with a minimum above 1,
 * "12" can then be typed digit by digit.
 */
export function NumberStepper({ value, onChange, min = 1, max = 365, className, label }: NumberStepperProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const current = clampStepper(value, min, max);
  const report = (n: number) => onChange(clampStepper(n, min, max));
  const commit = () => {
    if (draft !== null) report(stepperValueOf(draft, min, max));
    setDraft(null);
  };
  return (
    <div
      className={joinClassNames(
        "inline-flex items-center gap-1 rounded-full border border-glass bg-surface p-0.5",
        className,
      )}
    >
      <button
        type="button"
        aria-label="−"
        className={stepButton}
        disabled={current <= min}
        onClick={() => report(current - 1)}
      >
        <Minus size={14} />
      </button>
      <input
        inputMode="numeric"
        aria-label={label}
        spellCheck={false}
        value={draft ?? String(current)}
        onChange={(e) => {
          const digits = digitsOf(e.target.value);
          setDraft(digits);
          const n = Number(digits);
          if (digits !== "" && n >= min && n <= max) onChange(n);
        }}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "ArrowUp" || e.key === "ArrowDown") {
            e.preventDefault();
            setDraft(null);
            report(current + (e.key === "ArrowUp" ? 1 : -1));
          } else if (e.key === "Enter") {
            commit();
          }
        }}
        className="w-8 bg-transparent text-center font-mono text-[13px] tabular-nums text-fg focus:outline-none"
      />
      <button
        type="button"
        aria-label="+"
        className={stepButton}
        disabled={current >= max}
        onClick={() => report(current + 1)}
      >
        <Plus size={14} />
      </button>
    </div>
  );
}
