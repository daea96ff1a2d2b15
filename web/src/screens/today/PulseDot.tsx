import { useClock, type SecondClock } from "../../widget/widgetClock";

/** Dimmed on odd seconds: the pulse's two states, a second each. */
export function pulseDimmed(ms: number): boolean {
  return Math.floor(ms / 1000) % 2 === 1;
}

/**
 * The pulsing dot of what is on now. It steps with the second clock, full
 * then half, drawn in the same repaint as the second's other changes: an
 * endless CSS animation had the engine repaint and hand over a frame some
 * sixty times a second, which without compositing kept a tenth of a core busy.
 */
export function PulseDot({ dimmed, color, className = "size-2" }: { dimmed: boolean; color: string; className?: string }) {
  return <span data-pulse={dimmed ? "dim" : "full"} className={`${className} rounded-full`} style={{ backgroundColor: color, opacity: dimmed ? 0.5 : 1 }} />;
}

/** A pulsing dot following a clock on its own, re-rendered at its steps only. */
export function ClockPulseDot({ clock, color, className }: { clock: SecondClock; color: string; className?: string }) {
  return <PulseDot dimmed={useClock(clock, pulseDimmed)} color={color} className={className} />;
}
