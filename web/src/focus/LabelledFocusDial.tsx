import { uiText } from "../i18n/language";
import { FocusRing } from "./FocusRing";
import { phaseProgress, type FocusSession } from "./focusSession";
import { RollingClock } from "./RollingClock";

export interface LabelledFocusDialProps {
  focus: FocusSession;
  color: string;
  size?: number;
  stroke?: number;
  now?: number;
}

/** The ring with the phase, the time left and the round inside. */
export function LabelledFocusDial({ focus, color, size = 160, stroke = 6, now }: LabelledFocusDialProps) {
  const paused = focus.pausedLeft !== null;
  const label = paused ? uiText.focus.paused : focus.phase === "work" ? uiText.focus.work : uiText.focus.rest;
  const labelClass = paused ? "animate-pulse text-muted" : focus.phase === "work" ? "text-muted" : "text-lavender";
  return (
    <FocusRing focus={focus} color={color} size={size} stroke={stroke} now={now}>
      <span className={`text-[11px] ${labelClass}`}>{label}</span>
      <RollingClock ms={phaseProgress(focus, now).left} style={{ fontSize: Math.round(size * 0.2) }} />
      <span className="font-mono text-[10px] text-faint">{uiText.focus.round(focus.round)}</span>
    </FocusRing>
  );
}
