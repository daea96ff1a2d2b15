import { Coffee, Timer } from "lucide-react";
import { useCallback, type KeyboardEvent } from "react";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import { uiText } from "../../i18n/language";
import { formatTimeRange } from "../../model/dates";
import type { Occurrence, Schedule } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import { glow } from "../../ui/glow";
import { Button } from "../../ui/kit/Button";
import { Tooltip } from "../../ui/kit/Tooltip";
import type { BreakGap } from "../period/dayTimeline";
import { OccurrenceContextMenu } from "../period/OccurrenceContextMenu";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import { FocusStrip } from "./FocusStrip";
import { focusStore } from "../../focus";
import type { SecondClock } from "../../ui/secondClock";
import { ClockProgressBar } from "../../ui/ProgressBar";
import { ClockPulseDot } from "../../ui/PulseDot";
import { elapsedShare, minutesLeft } from "./todayModel";

const LAVENDER = "#c4b5fd";
// A 192 px disc under a blur of 64 px, its centre 56 px in from the right and 32 px down.
const glowStyle = glow({ radius: 96, blur: 64, opacity: 0.25, centre: { x: 56, y: 32 }, from: "right" });
const cardClass =
  "relative flex min-h-[176px] flex-col gap-3 overflow-hidden rounded-2xl border border-glass bg-surface p-5";

export interface NowCardProps {
  current: Occurrence | null;
  breakNow: BreakGap | null;
  hasNext: boolean;
  /** The moment, as of the last whole minute: what the card says changes by the minute. */
  now: Date;
  /** The screen's second clock, for the bars and the focus timer. */
  clock: SecondClock;
  schedules: ReadonlyMap<string, Schedule>;
  timeFormat: string;
}

function NowLabel({ pulse }: { pulse?: { clock: SecondClock; color: string } }) {
  return (
    <span className="flex items-center gap-2 text-[12px] font-medium uppercase tracking-wide text-muted">
      {pulse ? <ClockPulseDot clock={pulse.clock} color={pulse.color} /> : <Coffee size={14} />}
      {uiText.today.now}
    </span>
  );
}

/** What is going on now: the current occurrence, a break, or nothing. */
export function NowCard({ current, breakNow, hasNext, now, clock, schedules, timeFormat }: NowCardProps) {
  if (current)
    return (
      <CurrentCard
        occ={current}
        now={now}
        clock={clock}
        schedule={schedules.get(current.event.scheduleId)}
        timeFormat={timeFormat}
      />
    );
  if (breakNow) {
    return (
      <section className={cardClass} aria-label={uiText.today.now}>
        <NowLabel />
        <div className="text-[22px] font-medium tracking-tight text-lavender-fg">{uiText.today.breakTitle}</div>
        <div className="text-[13px] text-muted">{formatTimeRange(breakNow.start, breakNow.end, timeFormat)}</div>
        <div className="mt-auto flex flex-col gap-2">
          <SpanProgressBar clock={clock} start={breakNow.start} end={breakNow.end} color={LAVENDER} />
          <span className="text-[13px] text-muted">{uiText.today.left(minutesLeft(breakNow.end, now))}</span>
        </div>
      </section>
    );
  }
  return (
    <section className={cardClass} aria-label={uiText.today.now}>
      <span className="text-[12px] font-medium uppercase tracking-wide text-muted">{uiText.today.now}</span>
      <div className="my-auto text-[20px] text-muted">{hasNext ? uiText.today.nothingNow : uiText.today.allDone}</div>
    </section>
  );
}

function CurrentCard({
  occ,
  now,
  clock,
  schedule,
  timeFormat,
}: {
  occ: Occurrence;
  now: Date;
  clock: SecondClock;
  schedule: Schedule | undefined;
  timeFormat: string;
}) {
  const focus = focusStore((s) => s.focus);
  const focusWork = dataStore((s) => s.settings.focusWork);
  const focusBreak = dataStore((s) => s.settings.focusBreak);
  const color = schedule?.color ?? MISSING_SCHEDULE_COLOR;
  const session = focus !== null && focus.eventKey === occ.key ? focus : null;
  const open = () => openOccurrenceEditor(occ.event, occ.date);
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Enter") open();
  };
  return (
    <OccurrenceContextMenu occ={occ}>
      <section
        role="button"
        tabIndex={0}
        aria-label={occ.event.title}
        className={`${cardClass} cursor-default text-left`}
        onClick={open}
        onKeyDown={onKey}
      >
        <div className="pointer-events-none absolute" style={glowStyle(color)} />
        <div className="relative flex items-center gap-2">
          <NowLabel pulse={{ clock, color }} />
          <span className="ml-auto flex min-w-0 items-center gap-1 truncate text-[12px] text-muted">
            <span>{schedule?.icon}</span>
            <span className="truncate">{schedule?.name}</span>
          </span>
        </div>
        <div className="relative line-clamp-2 text-[22px] font-medium leading-tight tracking-tight">
          {occ.event.title}
        </div>
        <div className="relative flex flex-wrap gap-x-2 text-[13px] text-muted">
          <span>{formatTimeRange(occ.start, occ.end, timeFormat)}</span>
          {occ.event.location !== "" && <span>· {occ.event.location}</span>}
        </div>
        <div className="relative mt-auto">
          {session ? (
            <FocusStrip session={session} clock={clock} color={color} />
          ) : (
            <div className="flex items-center gap-3">
              <div className="flex min-w-0 flex-1 flex-col gap-2">
                <SpanProgressBar clock={clock} start={occ.start} end={occ.end} color={color} />
                <span className="text-[13px] text-muted">{uiText.today.left(minutesLeft(occ.end, now))}</span>
              </div>
              <Tooltip label={uiText.focus.startHint(focusWork, focusBreak)}>
                <Button
                  size="sm"
                  variant="outline"
                  onClick={(e) => {
                    e.stopPropagation();
                    focusStore.getState().start(occ);
                  }}
                  onKeyDown={(e) => e.stopPropagation()}
                >
                  <Timer size={14} />
                  {uiText.focus.start}
                </Button>
              </Tooltip>
            </div>
          )}
        </div>
      </section>
    </OccurrenceContextMenu>
  );
}

/** The bar of a span's elapsed share. */
function SpanProgressBar({ clock, start, end, color }: { clock: SecondClock; start: Date; end: Date; color: string }) {
  const share = useCallback((ms: number) => elapsedShare(start, end, new Date(ms)), [start, end]);
  return <ClockProgressBar clock={clock} share={share} color={color} />;
}
