import { format } from "date-fns";
import { MapPin } from "lucide-react";
import type { CSSProperties } from "react";
import { openNewEvent, openOccurrenceEditor } from "../../flows/eventFlows";
import { dateLocale, uiText } from "../../i18n/language";
import { formatTimeRange } from "../../model/dates";
import type { Occurrence, Schedule } from "../../model/records";
import { joinClassNames } from "../../ui/classNames";
import { glow } from "../../ui/glow";
import { Button } from "../../ui/kit/Button";
import { OccurrenceContextMenu } from "../period/OccurrenceContextMenu";
import { useClock, type SecondClock } from "../../ui/secondClock";
import { ClockProgressBar } from "../../ui/ProgressBar";
import { ClockPulseDot } from "../../ui/PulseDot";
import { sameDay } from "../period/periodFunctions";
import { cardPanel } from "./HomeCard";
import { elapsedShare, formatMinutesLeft } from "./homeModel";

const LAVENDER = "#c4b5fd";
// A 288 px disc under a blur of 64 px, its centre 80 px in from the right and 48 px down.
const glowStyle = glow({ radius: 144, blur: 64, opacity: 0.3, centre: { x: 80, y: 48 }, from: "right" });

export interface HeroCardProps {
  current: Occurrence | null;
  next: Occurrence | null;
  /** The moment, as of the last whole minute: what the card says changes by the minute. */
  minute: Date;
  /** The screen's second clock, for the dot, the time left and the bar. */
  clock: SecondClock;
  schedules: ReadonlyMap<string, Schedule>;
  timeFormat: string;
  className?: string;
  style?: CSSProperties;
}

/** The time left to `to` in large type, re-rendered only when its text changes. */
function MinutesLeft({ clock, to }: { clock: SecondClock; to: Date }) {
  const text = useClock(clock, (ms) => formatMinutesLeft((to.getTime() - ms) / 1000));
  return (
    <div data-minutes-left className="text-[44px] leading-none font-medium tracking-[-0.05em]">
      {text}
    </div>
  );
}

/** What is on now, else what comes next, with the time left in large type. */
export function HeroCard({ current, next, minute, clock, schedules, timeFormat, className, style }: HeroCardProps) {
  const shown = current ?? next;
  if (!shown) {
    return (
      <section
        aria-label={uiText.home.nowFree}
        className={joinClassNames(cardPanel, "min-h-[260px] justify-between", className)}
        style={style}
      >
        <span className="text-[12px] font-medium uppercase tracking-wide text-muted">{uiText.home.nowFree}</span>
        <p className="max-w-[520px] text-[28px] leading-tight font-medium tracking-[-0.04em] text-muted">
          {uiText.home.nothingAhead}
        </p>
        <div>
          <Button variant="primary" onClick={() => openNewEvent()}>
            {uiText.today.emptyCreate}
          </Button>
        </div>
      </section>
    );
  }
  const schedule = schedules.get(shown.event.scheduleId);
  const color = schedule?.color ?? LAVENDER;
  const isCurrent = shown === current;
  const when = `${sameDay(shown.start, minute) ? "" : `${format(shown.start, "d MMM", { locale: dateLocale })}, `}${formatTimeRange(shown.start, shown.end, timeFormat)}`;
  return (
    <OccurrenceContextMenu occ={shown} className={className} style={style}>
      <section
        aria-label={isCurrent ? uiText.today.now : uiText.home.nowFree}
        data-hero={isCurrent ? "current" : "next"}
        role="button"
        tabIndex={0}
        onClick={() => openOccurrenceEditor(shown.event, shown.date)}
        onKeyDown={(e) => {
          if (e.key === "Enter") openOccurrenceEditor(shown.event, shown.date);
        }}
        className={joinClassNames(cardPanel, "h-full min-h-[260px] gap-3 outline-none focus-visible:border-lavender")}
      >
        <div className="pointer-events-none absolute" style={glowStyle(color)} />
        <div className="relative flex items-center gap-2 text-[12px] font-medium text-muted">
          {isCurrent ? (
            <ClockPulseDot clock={clock} color={color} />
          ) : (
            <span className="size-2 rounded-full" style={{ backgroundColor: color }} />
          )}
          <span className="uppercase tracking-wide">{isCurrent ? uiText.today.now : uiText.home.nowFree}</span>
          {!isCurrent && <span className="truncate">· {uiText.home.untilNext(shown.event.title)}</span>}
          {schedule && (
            <span className="ml-auto flex shrink-0 items-center gap-1.5">
              <span>{schedule.icon}</span>
              <span className="truncate">{schedule.name}</span>
            </span>
          )}
        </div>
        <div className="relative mt-auto">
          <div className="text-[12px] text-muted">{isCurrent ? uiText.home.untilEnd : uiText.home.untilStart}</div>
          <MinutesLeft clock={clock} to={isCurrent ? shown.end : shown.start} />
        </div>
        <h3 className="relative line-clamp-2 text-[22px] leading-tight font-medium tracking-[-0.03em]">
          {shown.event.title}
        </h3>
        <div className="relative flex flex-wrap items-center gap-x-4 gap-y-1 text-[13px] text-muted">
          <span data-hero-when>{when}</span>
          {shown.event.location !== "" && (
            <span className="flex items-center gap-1">
              <MapPin size={13} />
              {shown.event.location}
            </span>
          )}
        </div>
        {isCurrent && (
          <ClockProgressBar
            clock={clock}
            share={(ms) => elapsedShare(shown, new Date(ms))}
            color={color}
            className="relative h-1.5 bg-hover"
          />
        )}
      </section>
    </OccurrenceContextMenu>
  );
}
