// The widget's focus layer: start a session, or follow and steer the one running.
import { Coffee, Pause, Play, Square, Timer } from "lucide-react";
import { memo } from "react";
import {
  BREAK_COLOR,
  FocusRing,
  focusStore,
  focusTitle,
  LabelledFocusDial,
  phaseProgress,
  RollingClock,
  type FocusSession,
} from "../focus";
import { uiText } from "../i18n/language";
import type { Occurrence } from "../model/records";
import { dataStore } from "../store/dataStore";
import { Button } from "../ui/kit/Button";
import { Tooltip } from "../ui/kit/Tooltip";
import { dimmedColor, pulseDimmed } from "../ui/PulseDot";

export interface WidgetFocusControlProps {
  current: Occurrence | null;
  color: string;
  big: boolean;
  now: number;
}

const roundButton =
  "inline-flex size-8 shrink-0 items-center justify-center rounded-full border border-glass text-fg hover:bg-hover";

function SessionButtons({ paused }: { paused: boolean }) {
  const { pause, resume, stop } = focusStore.getState();
  return (
    <div className="flex gap-1.5">
      <button
        type="button"
        className={roundButton}
        aria-label={paused ? uiText.focus.resume : uiText.focus.pause}
        onClick={() => (paused ? resume() : pause())}
      >
        {paused ? <Play size={14} /> : <Pause size={14} />}
      </button>
      <button type="button" className={roundButton} aria-label={uiText.focus.stop} onClick={() => stop()}>
        <Square size={12} />
      </button>
    </div>
  );
}

/**
 * Rounds so far as segments: finished filled, the current pulsing with the
 * seconds (by its colour, drawn with the dial's second: an endless CSS
 * animation drew sixty frames a second), the rest empty.
 */
function RoundBar({ session, color, now }: { session: FocusSession; color: string; now: number }) {
  const count = Math.max(4, session.round);
  const phaseColor = session.phase === "work" ? color : BREAK_COLOR;
  const dimmed = pulseDimmed(now);
  const fill = dimmed ? dimmedColor(phaseColor) : phaseColor;
  return (
    <div role="img" aria-label={uiText.focus.round(session.round)} className="flex gap-1">
      {Array.from({ length: count }, (_, i) => {
        const n = i + 1;
        const style =
          n < session.round ? { backgroundColor: color } : n === session.round ? { backgroundColor: fill } : undefined;
        const pulse = n === session.round ? (dimmed ? "dim" : "full") : undefined;
        return (
          <span key={n} data-round={n} data-pulse={pulse} className="h-1 flex-1 rounded-full bg-glass" style={style} />
        );
      })}
    </div>
  );
}

function Idle({ current, big }: { current: Occurrence | null; big: boolean }) {
  const focusWork = dataStore((s) => s.settings.focusWork);
  const focusBreak = dataStore((s) => s.settings.focusBreak);
  const { start, startFree } = focusStore.getState();
  return (
    <div className="flex items-center gap-3">
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="truncate text-[11px] text-muted">
          {uiText.focus.idle} · {focusWork}/{focusBreak}
        </span>
        <RollingClock ms={focusWork * 60_000} className={big ? "text-[40px]" : "text-[24px]"} />
      </div>
      <Button
        size="sm"
        variant="accent"
        onClick={() => (current ? start(current) : startFree())}
        className="max-w-[160px]"
      >
        <Play size={14} />
        <span className="truncate">
          {big && current ? uiText.focus.startOn(current.event.title) : uiText.focus.start}
        </span>
      </Button>
      {current && (
        <Tooltip label={uiText.focus.freeHint}>
          <Button
            size="sm"
            variant="outline"
            aria-label={uiText.focus.free}
            onClick={() => startFree()}
            className={big ? "" : "w-8 px-0"}
          >
            <Timer size={14} />
            {big && uiText.focus.free}
          </Button>
        </Tooltip>
      )}
    </div>
  );
}

export const WidgetFocusControl = memo(function WidgetFocusControl({
  current,
  color,
  big,
  now,
}: WidgetFocusControlProps) {
  const session = focusStore((s) => s.focus);
  if (!session) return <Idle current={current} big={big} />;
  const paused = session.pausedLeft !== null;
  const work = session.phase === "work";
  if (big) {
    return (
      <div className="flex items-center gap-3">
        <LabelledFocusDial focus={session} color={color} size={112} stroke={5} now={now} />
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <span className="truncate text-[13px] font-medium">{focusTitle(session)}</span>
          <RoundBar session={session} color={color} now={now} />
          <SessionButtons paused={paused} />
        </div>
      </div>
    );
  }
  return (
    <div className="flex items-center gap-3">
      <FocusRing focus={session} color={color} size={36} stroke={3} now={now}>
        {work ? <Timer size={14} /> : <Coffee size={14} className="text-lavender-fg" />}
      </FocusRing>
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="truncate text-[11px] text-muted">
          {paused ? uiText.focus.paused : work ? uiText.focus.work : uiText.focus.rest} ·{" "}
          {uiText.focus.round(session.round)}
        </span>
        <RollingClock ms={phaseProgress(session, now).left} className="text-[20px]" />
      </div>
      <SessionButtons paused={paused} />
    </div>
  );
});
