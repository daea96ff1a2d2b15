import { Pause, Play, Square } from "lucide-react";
import type { CSSProperties } from "react";
import { focusStore, focusTitle, LabelledFocusDial, RollingClock, type FocusSession } from "../../focus";
import { uiText } from "../../i18n/language";
import type { Occurrence, Schedule } from "../../model/records";
import { useDataStore } from "../../store/dataStore";
import { Button, IconButton } from "../../ui/kit/Button";
import { useClockMs, type SecondClock } from "../../ui/secondClock";
import { HomeCard } from "./HomeCard";

const LAVENDER = "#c4b5fd";
const DIAL = 176;

export interface FocusCardProps {
  current: Occurrence | null;
  /** The screen's second clock, read by the running session's dial alone. */
  clock: SecondClock;
  schedules: ReadonlyMap<string, Schedule>;
  className?: string;
  style?: CSSProperties;
}

/**
 * The running session's dial, the one part of the card that follows the
 * second. Paused, its digits and arc stand still: it is held, and only the
 * label's step follows the clock.
 */
function RunningDial({ focus, color, clock }: { focus: FocusSession; color: string; clock: SecondClock }) {
  const now = useClockMs(clock, focus.pausedLeft !== null);
  return <LabelledFocusDial focus={focus} color={color} size={DIAL} now={now} clock={clock} />;
}

/** The focus timer: the running session's dial and buttons, or the ways to start one. */
export function FocusCard({ current, clock, schedules, className, style }: FocusCardProps) {
  const focus = focusStore((s) => s.focus);
  const work = useDataStore((s) => s.settings.focusWork);
  const rest = useDataStore((s) => s.settings.focusBreak);
  const color = (current && schedules.get(current.event.scheduleId)?.color) || LAVENDER;
  const { start, startFree, pause, resume, stop } = focusStore.getState();

  if (focus) {
    const paused = focus.pausedLeft !== null;
    return (
      <HomeCard title={uiText.focus.work} className={className} style={style}>
        <div className="flex flex-1 flex-col items-center gap-3">
          <RunningDial focus={focus} color={color} clock={clock} />
          <p className="max-w-full truncate text-[13px] text-muted">{focusTitle(focus)}</p>
          <div className="flex gap-2">
            <IconButton
              label={paused ? uiText.focus.resume : uiText.focus.pause}
              className="border border-glass"
              onClick={() => (paused ? resume() : pause())}
            >
              {paused ? <Play size={15} /> : <Pause size={15} />}
            </IconButton>
            <IconButton label={uiText.focus.stop} className="border border-glass" onClick={() => stop()}>
              <Square size={14} />
            </IconButton>
          </div>
        </div>
      </HomeCard>
    );
  }
  return (
    <HomeCard title={uiText.focus.work} view="today" className={className} style={style}>
      <div className="flex flex-1 flex-col items-center gap-3">
        <div
          className="flex flex-col items-center justify-center gap-1 rounded-full border-[6px] border-hover"
          style={{ width: DIAL, height: DIAL }}
        >
          <span className="text-[11px] text-muted">{uiText.focus.idle}</span>
          <RollingClock ms={work * 60_000} style={{ fontSize: Math.round(DIAL * 0.2) }} />
          <span className="font-mono text-[10px] text-subtle">
            {work}/{rest}
          </span>
        </div>
        <div className="flex w-full flex-col gap-2">
          {current && (
            <Button variant="primary" className="w-full" onClick={() => start(current)}>
              <span className="truncate">{uiText.focus.startOn(current.event.title)}</span>
            </Button>
          )}
          <Button variant={current ? "outline" : "primary"} className="w-full" onClick={() => startFree()}>
            {uiText.focus.free}
          </Button>
        </div>
      </div>
    </HomeCard>
  );
}
