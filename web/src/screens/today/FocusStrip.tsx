import { Pause, Play, Square } from "lucide-react";
import { uiText } from "../../i18n/language";
import { IconButton } from "../../ui/kit/Button";
import { BREAK_COLOR, focusStore } from "../../focus";
import { useCallback } from "react";
import { ClockText } from "../../ui/ClockText";
import type { SecondClock } from "../../ui/secondClock";
import { ClockProgressBar } from "../../ui/ProgressBar";
import { focusStripState, type FocusSessionView } from "./focusLink";

/** The minutes and seconds left, set at each tick without a render of the strip. */
function FocusDigits({ session, clock }: { session: FocusSessionView; clock: SecondClock }) {
  const select = useCallback((ms: number) => focusStripState(session, ms).clock, [session]);
  return <ClockText clock={clock} select={select} className="ml-auto font-mono text-[15px] tabular-nums" />;
}

/** The running focus session of the current occurrence: phase, round, time left and controls. */
export function FocusStrip({
  session,
  clock: seconds,
  color,
}: {
  session: FocusSessionView;
  clock: SecondClock;
  color: string;
}) {
  const { pause, resume, stop } = focusStore.getState();
  const { paused } = focusStripState(session, seconds.now());
  const share = useCallback((ms: number) => focusStripState(session, ms).progress, [session]);
  const work = session.phase === "work";
  return (
    <div className="flex flex-col gap-2" onClick={(e) => e.stopPropagation()} onKeyDown={(e) => e.stopPropagation()}>
      <div className="flex items-center gap-2 text-[13px]">
        <span className={work ? "text-fg" : "text-lavender-fg"}>{work ? uiText.focus.work : uiText.focus.rest}</span>
        <span className="text-muted">· {uiText.focus.round(session.round)}</span>
        {paused && <span className="text-muted">· {uiText.focus.paused}</span>}
        <FocusDigits session={session} clock={seconds} />
        <IconButton
          size="sm"
          label={paused ? uiText.focus.resume : uiText.focus.pause}
          onClick={() => (paused ? resume() : pause())}
        >
          {paused ? <Play size={14} /> : <Pause size={14} />}
        </IconButton>
        <IconButton size="sm" label={uiText.focus.stop} onClick={() => stop()}>
          <Square size={12} />
        </IconButton>
      </div>
      <ClockProgressBar clock={seconds} share={share} color={work ? color : BREAK_COLOR} />
    </div>
  );
}
