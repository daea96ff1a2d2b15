import { uiText } from "../i18n/language";
import { dimmedColor, pulseDimmed, useClockPulse } from "../ui/PulseDot";
import type { SecondClock } from "../ui/secondClock";
import { FocusRing } from "./FocusRing";
import { phaseProgress, type FocusSession } from "./focusSession";
import { RollingClock } from "./RollingClock";

export interface LabelledFocusDialProps {
  focus: FocusSession;
  color: string;
  size?: number;
  stroke?: number;
  now?: number;
  /**
   * With a clock the paused label steps with it on its own, and the owner
   * may hold the dial while paused: nothing else of it moves then.
   */
  clock?: SecondClock;
}

const DIMMED = dimmedColor("var(--color-muted)");
const DIMMED_LABEL = { color: DIMMED };
const paintLabel = (el: HTMLElement, dimmed: boolean) => {
  el.style.color = dimmed ? DIMMED : "";
};

/** The paused label, full then dim with each second of the clock, drawn without a render. */
function PausedLabel({ clock, className }: { clock: SecondClock; className: string }) {
  return (
    <span ref={useClockPulse(clock, paintLabel)} className={className}>
      {uiText.focus.paused}
    </span>
  );
}

/** The ring with the phase, the time left and the round inside. */
export function LabelledFocusDial({ focus, color, size = 160, stroke = 6, now, clock }: LabelledFocusDialProps) {
  const paused = focus.pausedLeft !== null;
  const label = paused ? uiText.focus.paused : focus.phase === "work" ? uiText.focus.work : uiText.focus.rest;
  const labelClass = paused ? "text-muted" : focus.phase === "work" ? "text-muted" : "text-lavender-fg";
  // The paused label pulses with the second the dial is drawn at, by its
  // colour: an endless CSS animation had the engine draw a frame sixty times
  // a second for the whole pause.
  const dimmed = paused && !clock && pulseDimmed(now ?? Date.now());
  return (
    <FocusRing focus={focus} color={color} size={size} stroke={stroke} now={now}>
      {paused && clock ? (
        <PausedLabel clock={clock} className={`text-[11px] ${labelClass}`} />
      ) : (
        <span
          data-pulse={paused ? (dimmed ? "dim" : "full") : undefined}
          className={`text-[11px] ${labelClass}`}
          style={dimmed ? DIMMED_LABEL : undefined}
        >
          {label}
        </span>
      )}
      <RollingClock ms={phaseProgress(focus, now).left} style={{ fontSize: Math.round(size * 0.2) }} />
      <span className="font-mono text-[10px] text-subtle">{uiText.focus.round(focus.round)}</span>
    </FocusRing>
  );
}
