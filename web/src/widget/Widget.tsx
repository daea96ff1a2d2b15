// The mini widget's page: a 320 px card with what is on now, what comes next
// with a live countdown, and the focus timer under the pointer.
import { addDays, startOfDay } from "date-fns";
import { ExternalLink, Timer, X } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { focusRemaining, focusStore, RollingClock, type FocusSession } from "../focus";
import { uiText } from "../i18n/language";
import { formatTime } from "../model/dates";
import type { Occurrence, Schedule } from "../model/records";
import { invoke } from "../platform/bridge";
import { ClockCountdown } from "../screens/period/ClockCountdown";
import { useOccurrences } from "../screens/period/useOccurrences";
import { useTheme } from "../theme/useTheme";
import { ClockProgressBar } from "../ui/ProgressBar";
import { scheduleColor, useScheduleMap } from "../screens/period/useScheduleMap";
import { useDataStore } from "../store/dataStore";
import { glow } from "../ui/glow";
import { IconButton } from "../ui/kit/Button";
import { ColorDot, SparkleMark } from "../ui/kit/marks";
import { TooltipProvider } from "../ui/kit/Tooltip";
import { useComposited, useWidgetData, useWidgetWindow } from "./useWidgetPage";
import { pageClock, useClock, useClockMs, type SecondClock } from "../ui/secondClock";
import { WidgetFocusControl, type WidgetFocusControlProps } from "./WidgetFocusControl";
import {
  cardOpacity,
  elapsedOf,
  FADE_DELAY_MS,
  NO_COLOR,
  widgetAgenda,
  widgetSize,
  type WidgetSize,
} from "./widgetModel";

// A 128 px disc under a blur of 40 px, its centre 24 px in and 16 px down.
const glowStyle = glow({ radius: 64, blur: 40, opacity: 0.3, centre: { x: 24, y: 16 }, from: "left" });

const EASE = "cubic-bezier(0.22, 1, 0.36, 1)";
const drag = { "data-drag-region": "" } as const;

/** True at mount, false from the next frame on, and true again while hovered. */
function useAwake(hovered: boolean): boolean {
  const [fresh, setFresh] = useState(true);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setFresh(false));
    return () => cancelAnimationFrame(frame);
  }, []);
  return fresh || hovered;
}

const WindowButtons = memo(function WindowButtons() {
  return (
    <span className="ml-auto flex gap-0.5">
      <IconButton
        size="sm"
        label={uiText.widget.open}
        className="size-6"
        onClick={() => void invoke("open_main").catch(() => undefined)}
      >
        <ExternalLink size={12} />
      </IconButton>
      <IconButton
        size="sm"
        label={uiText.widget.close}
        className="size-6"
        onClick={() => void invoke("close_widget").catch(() => undefined)}
      >
        <X size={12} />
      </IconButton>
    </span>
  );
});

function FocusChip({ session, clock }: { session: FocusSession; clock: SecondClock }) {
  const now = useClockMs(clock);
  return (
    <span data-focus-chip className="flex items-center gap-1 rounded-full border border-glass px-1.5 py-0.5 text-fg">
      <Timer size={11} />
      <RollingClock ms={Math.min(session.phaseEnd - session.phaseStart, focusRemaining(session, now))} />
    </span>
  );
}

function Header({
  current,
  color,
  hovered,
  clickThrough,
  clock,
}: {
  current: Occurrence | null;
  color: string;
  hovered: boolean;
  clickThrough: boolean;
  clock: SecondClock;
}) {
  const session = focusStore((s) => s.focus);
  return (
    <div {...drag} className="flex h-6 items-center gap-2 text-[11px] text-muted">
      {current ? <ColorDot color={color} className="size-2" /> : <SparkleMark className="text-lavender-fg" />}
      <span {...drag}>{current ? uiText.widget.now : uiText.widget.free}</span>
      {session && !hovered && <FocusChip session={session} clock={clock} />}
      {!clickThrough && <WindowButtons />}
    </div>
  );
}

/** The running occurrence's bar and minutes left. */
function Progress({ current, color, clock }: { current: Occurrence; color: string; clock: SecondClock }) {
  // The text changes by the minute and the bar by a pixel: a second of neither redraws nothing.
  const minutesLeft = useClock(clock, (ms) => Math.ceil((current.end.getTime() - ms) / 60_000));
  const share = useCallback((ms: number) => elapsedOf(current, new Date(ms)), [current]);
  return (
    <div {...drag} className="flex items-center gap-2">
      <ClockProgressBar
        clock={clock}
        share={share}
        color={color}
        className="h-1 flex-1 bg-glass"
        fillProps={{ "data-progress": true }}
      />
      <span className="text-[11px] text-muted">{uiText.today.left(minutesLeft)}</span>
    </div>
  );
}

/** The focus layer, following the clock while it is shown. */
function FocusLayer({
  clock,
  hold,
  ...props
}: Omit<WidgetFocusControlProps, "now"> & { clock: SecondClock; hold: boolean }) {
  const now = useClockMs(clock, hold);
  return <WidgetFocusControl {...props} now={now} />;
}

const InfoLayer = memo(function InfoLayer({
  next,
  later,
  size,
  schedules,
  timeFormat,
  today,
  clock,
  hold,
}: {
  next: Occurrence | null;
  later: readonly Occurrence[];
  size: WidgetSize;
  schedules: ReadonlyMap<string, Schedule>;
  timeFormat: string;
  /** Start of the day the list is read on. */
  today: number;
  clock: SecondClock;
  hold: boolean;
}) {
  if (!next) {
    return (
      <div {...drag} className="text-[12px] text-muted">
        {uiText.widget.nothing} · {uiText.focus.hover}
      </div>
    );
  }
  return (
    <div {...drag} className="flex flex-col gap-2">
      <div {...drag} className="flex items-end gap-2">
        <div {...drag} className="flex min-w-0 flex-1 flex-col gap-0.5">
          <span className="text-[11px] text-muted">
            {uiText.widget.next} · {formatTime(next.start, timeFormat)}
          </span>
          <span className="flex min-w-0 items-center gap-1.5 text-[13px]">
            <ColorDot color={scheduleColor(schedules, next.event.scheduleId)} className="size-2" />
            <span className="truncate">{next.event.title}</span>
          </span>
        </div>
        <ClockCountdown
          clock={clock}
          to={next.start}
          hold={hold}
          className={`font-mono tabular-nums leading-none ${size === "s" ? "text-[18px]" : "text-[24px]"}`}
        />
      </div>
      {size === "l" && later.length > 0 && (
        <ul className="flex flex-col gap-1 border-t border-glass pt-2 text-[12px]">
          {later.map((o) => (
            <li key={o.key} data-later className="flex min-w-0 items-center gap-1.5">
              <ColorDot color={scheduleColor(schedules, o.event.scheduleId)} className="size-2" />
              <span className="shrink-0 text-muted">
                {startOfDay(o.start).getTime() === today ? formatTime(o.start, timeFormat) : uiText.today.tomorrow}
              </span>
              <span className="truncate">{o.event.title}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
});

/** The two layers in one place, cross-fading: information while the pointer is away, focus while it is over. */
function layerStyle(shown: boolean) {
  return {
    opacity: shown ? 1 : 0,
    transform: shown ? "none" : "translateY(8px)",
    filter: shown ? "none" : "blur(6px)",
    // Out of the drawing once faded out: the card's second repaints the cell
    // both layers share, and a hidden one would be blurred anew each time.
    visibility: shown ? ("visible" as const) : ("hidden" as const),
    transition: `opacity 500ms ${EASE}, transform 500ms ${EASE}, filter 500ms ${EASE}, visibility 0s linear ${shown ? 0 : 500}ms`,
    pointerEvents: shown ? ("auto" as const) : ("none" as const),
  };
}

/**
 * The card at `opacity`. Without a compositing manager a see-through pixel
 * shows as its colour darkened, and WebKit draws each repaint over the last
 * one, so changing digits would add up to bright patches with ghosts of the
 * earlier ones: the card is then drawn opaque and darkened as it would show.
 */
function dimmed(opacity: number, composited: boolean, timing: string) {
  if (composited) return { opacity, transition: `opacity ${timing}` };
  return { filter: opacity < 1 ? `brightness(${opacity})` : "none", transition: `filter ${timing}` };
}

export default function Widget() {
  useTheme();
  const clock = pageClock;
  // Occurrences start and end on whole minutes, so the card holds for the minute.
  const minute = useClock(clock, (ms) => Math.floor(ms / 60_000));
  const dayMs = startOfDay(minute * 60_000).getTime();
  useWidgetData(dayMs);
  const settings = useDataStore((s) => s.settings);
  const schedules = useScheduleMap();
  const card = useRef<HTMLDivElement>(null);
  const clickThrough = settings.widgetClickThrough === true;
  useWidgetWindow(card, clickThrough);
  const [hovered, setHovered] = useState(false);
  const awake = useAwake(hovered);

  const { from, to } = useMemo(() => ({ from: new Date(dayMs), to: addDays(new Date(dayMs), 2) }), [dayMs]);
  const occurrences = useOccurrences(from, to);
  const { current, next, later } = useMemo(
    () => widgetAgenda(occurrences, new Date(minute * 60_000)),
    [occurrences, minute],
  );
  const size = widgetSize(settings.widgetSize);
  const color = current ? scheduleColor(schedules, current.event.scheduleId) : NO_COLOR;
  const opacity = cardOpacity(settings.widgetOpacity, settings.widgetFade, awake);
  const faded = opacity < cardOpacity(settings.widgetOpacity, false, true);
  const composited = useComposited(opacity < 1);
  const pad = size === "s" ? "gap-2 p-3" : "gap-3 p-[14px]";
  // The layer out of sight keeps the moment it was hidden at, so it stops re-rendering every second.
  const infoDay = useClock(clock, (ms) => startOfDay(ms).getTime(), hovered);

  return (
    <TooltipProvider delayDuration={500} skipDelayDuration={200}>
      <div className="p-px">
        <div
          ref={card}
          {...drag}
          data-widget-card
          onMouseEnter={() => setHovered(true)}
          onMouseLeave={() => setHovered(false)}
          className={`relative flex flex-col overflow-hidden rounded-[14px] border border-glass bg-raised ${pad}`}
          style={dimmed(opacity, composited, `600ms ${EASE} ${faded ? FADE_DELAY_MS : 0}ms`)}
        >
          <div data-glow className="pointer-events-none absolute" style={glowStyle(current ? color : NO_COLOR)} />
          <div className="relative flex flex-col gap-1">
            <Header current={current} color={color} hovered={hovered} clickThrough={clickThrough} clock={clock} />
            <div {...drag} className={`truncate font-medium ${size === "s" ? "text-[13px]" : "text-[15px]"}`}>
              {current ? current.event.title : next ? uiText.widget.untilNext : uiText.widget.nothing}
            </div>
            {current && size !== "s" && <Progress current={current} color={color} clock={clock} />}
          </div>
          <div className="relative grid border-t border-glass pt-3">
            <div
              data-layer="info"
              className="col-start-1 row-start-1"
              style={layerStyle(!hovered)}
              aria-hidden={hovered}
            >
              <InfoLayer
                next={next}
                later={later}
                size={size}
                schedules={schedules}
                timeFormat={settings.timeFormat}
                today={infoDay}
                clock={clock}
                hold={hovered}
              />
            </div>
            <div
              data-layer="focus"
              className="col-start-1 row-start-1"
              style={layerStyle(hovered)}
              aria-hidden={!hovered}
            >
              <FocusLayer
                current={current}
                color={current ? color : NO_COLOR}
                big={size === "l"}
                clock={clock}
                hold={!hovered}
              />
            </div>
          </div>
        </div>
      </div>
    </TooltipProvider>
  );
}
