import { addDays, startOfDay } from "date-fns";
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import { uiText } from "../../i18n/language";
import type { Occurrence, Schedule } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import {
  ShapeHeights,
  drawnRuns,
  itemsIn,
  stackTops,
  useDrawnSpan,
  useFocusedKey,
  useFontsLoaded,
  withFocused,
} from "../../ui/listWindow";
import { PageHeader } from "../../ui/PageHeader";
import { uiStore } from "../../ui/uiStore";
import { pageClock, useClock } from "../../ui/secondClock";
import { findBreaks, type BreakGap } from "../period/dayTimeline";
import { OccurrenceMenuArea } from "../period/OccurrenceContextMenu";
import { PeriodControl } from "../period/PeriodControl";
import { sameDay } from "../period/periodFunctions";
import { occurrencesIn, useOccurrences } from "../period/useOccurrences";
import { MISSING_SCHEDULE_COLOR, useScheduleMap } from "../period/useScheduleMap";
import { BreakRow } from "./BreakRow";
import { DayRow, dayRowShape } from "./DayRow";
import { FreeDayPanel } from "./FreeDayPanel";
import { NextCard } from "./NextCard";
import { NowCard } from "./NowCard";
import { TomorrowPanel } from "./TomorrowPanel";
import {
  breakInProgress,
  currentOccurrences,
  firstFollowing,
  minutesLeft,
  nextOccurrenceAfter,
  rowOpacity,
  splitDay,
  todayHeader,
} from "./todayModel";

const minuteOf = (ms: number) => Math.floor(ms / 60_000);

/** The day screen: the cursor's day as a list with its breaks, and on today what is on now and next. */
export default function TodayView() {
  const cursor = uiStore((s) => s.cursor);
  const timeFormat = dataStore((s) => s.settings.timeFormat);
  const schedules = useScheduleMap();
  // Each second redraws only the parts that read the clock (the countdown, the bars, the focus timer);
  // the rest of the screen follows it by the minute, at which what it shows can change.
  const clock = pageClock;
  const minute = useClock(clock, minuteOf);
  const now = useMemo(() => new Date(clock.now()), [clock, minute]);

  // Everything below up to `isToday` depends on the day only, so the
  // clock re-runs none of it.
  const dayMs = startOfDay(cursor).getTime();
  const { day, nextMidnight, dayAfter } = useMemo(() => {
    const d = new Date(dayMs);
    return { day: d, nextMidnight: addDays(d, 1), dayAfter: addDays(d, 2) };
  }, [dayMs]);
  const occurrences = useOccurrences(day, nextMidnight);
  const tomorrow = useOccurrences(nextMidnight, dayAfter);
  // Looked for only when the day is free, the only time it is shown.
  const schedulesList = dataStore((s) => s.schedules);
  const events = dataStore((s) => s.events);
  const tagFilter = uiStore((s) => s.tagFilter);
  const upcoming = useMemo(
    () =>
      occurrences.length > 0
        ? null
        : firstFollowing((from, to) => occurrencesIn(schedulesList, events, tagFilter, from, to), new Date(dayMs)),
    [occurrences.length, schedulesList, events, tagFilter, dayMs],
  );
  const { allDay, timed } = useMemo(() => splitDay(occurrences), [occurrences]);
  const breaks = useMemo(() => findBreaks(occurrences), [occurrences]);
  const breakBefore = useMemo(() => new Map(breaks.map((b) => [b.beforeKey, b])), [breaks]);
  // One right-click menu for the whole list: a day of thousands of rows mounted one per row.
  const byKey = useMemo(() => new Map(occurrences.map((o) => [o.key, o])), [occurrences]);
  const lookup = useCallback((key: string) => byKey.get(key), [byKey]);

  const isToday = sameDay(day, now);
  const header = useMemo(() => todayHeader(day, isToday, occurrences), [day, isToday, occurrences]);
  const current = isToday ? (currentOccurrences(timed, now)[0] ?? null) : null;
  const next = isToday ? nextOccurrenceAfter(timed, now) : null;
  const breakNow = isToday ? breakInProgress(breaks, now) : null;
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);

  return (
    <div ref={setScroller} className="scroll h-full overflow-y-auto">
      <PageHeader title={header.title} subtitle={header.subtitle}>
        <PeriodControl view="today" />
      </PageHeader>
      <div className="page pb-16">
        {occurrences.length === 0 ? (
          <FreeDayPanel
            day={day}
            isToday={isToday}
            upcoming={upcoming}
            schedule={upcoming ? schedules.get(upcoming.event.scheduleId) : undefined}
            timeFormat={timeFormat}
          />
        ) : (
          <div className={isToday ? "grid gap-6 min-[1400px]:grid-cols-[minmax(0,1fr)_380px]" : ""}>
            {isToday && (
              <aside className="grid grid-cols-2 gap-4 self-start min-[1400px]:sticky min-[1400px]:top-4 min-[1400px]:order-2 min-[1400px]:grid-cols-1">
                <NowCard
                  current={current}
                  breakNow={breakNow}
                  hasNext={next !== null}
                  now={now}
                  clock={clock}
                  schedules={schedules}
                  timeFormat={timeFormat}
                />
                <NextCard
                  next={next}
                  clock={clock}
                  schedule={next ? schedules.get(next.event.scheduleId) : undefined}
                  timeFormat={timeFormat}
                />
                <div className="hidden min-[1400px]:block">
                  <TomorrowPanel day={day} following={tomorrow} schedules={schedules} timeFormat={timeFormat} />
                </div>
              </aside>
            )}
            <OccurrenceMenuArea lookup={lookup}>
              <div className="flex min-w-0 flex-col gap-6">
                {allDay.length > 0 && <AllDayStrip list={allDay} schedules={schedules} />}
                {timed.length > 0 && (
                  <DayList
                    timed={timed}
                    breakBefore={breakBefore}
                    now={now}
                    isToday={isToday}
                    schedules={schedules}
                    timeFormat={timeFormat}
                    scroller={scroller}
                  />
                )}
              </div>
            </OccurrenceMenuArea>
          </div>
        )}
      </div>
    </div>
  );
}

function AllDayStrip({ list, schedules }: { list: readonly Occurrence[]; schedules: ReadonlyMap<string, Schedule> }) {
  return (
    <section className="flex flex-col gap-2">
      <h3 className="text-[12px] font-medium uppercase tracking-wide text-muted">{uiText.today.allDay}</h3>
      <div className="flex flex-wrap gap-2">
        {list.map((o) => {
          const schedule = schedules.get(o.event.scheduleId);
          return (
            <button
              key={o.key}
              type="button"
              data-occurrence={o.key}
              className="flex max-w-full items-center gap-2 rounded-full border border-glass py-1 pl-1 pr-3 text-[13px] hover:bg-hover"
              onClick={() => openOccurrenceEditor(o.event, o.date)}
            >
              <span
                className="flex size-5 shrink-0 items-center justify-center rounded-full text-[11px]"
                style={{ backgroundColor: schedule?.color ?? MISSING_SCHEDULE_COLOR }}
              >
                {schedule?.icon}
              </span>
              <span className="truncate">{o.event.title}</span>
            </button>
          );
        })}
      </div>
    </section>
  );
}

interface DayListProps {
  timed: readonly Occurrence[];
  breakBefore: ReadonlyMap<string, BreakGap>;
  now: Date;
  isToday: boolean;
  schedules: ReadonlyMap<string, Schedule>;
  timeFormat: string;
  /** The screen's scrolled area. */
  scroller: HTMLElement | null;
}

/** First guesses of the rows' heights, until a drawn one of each shape has been measured. */
const DAY_GUESSES: Readonly<Record<string, number>> = {
  break: 33,
  "row:00": 60,
  "row:10": 78,
  "row:01": 78,
  "row:11": 96,
};
/** A row that comes into the list within this time of the list's change rises into place; one scrolled to later is just there. */
const RISE_WINDOW_MS = 250;

/**
 * The day's timed rows, each after the break before it. Only the rows near
 * the scroll view are in the document; a busy day has thousands.
 */
function DayList({ timed, breakBefore, now, isToday, schedules, timeFormat, scroller }: DayListProps) {
  const t = now.getTime();
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const [sizes] = useState(() => new ShapeHeights(DAY_GUESSES));
  const [measured, setMeasured] = useState(0);
  const fontLoads = useFontsLoaded(sizes);
  // When each row's key came into the list: rows new to it rise, as a freshly drawn list's do.
  const cameAt = useRef(new Map<string, number>());
  const arrived = useMemo(() => {
    const at = performance.now();
    const next = new Map<string, number>();
    for (const o of timed) next.set(o.key, cameAt.current.get(o.key) ?? at);
    return next;
  }, [timed]);
  // Kept once drawn: a render set aside and done again later must not date the rows' arrival, or they would not rise.
  useLayoutEffect(() => {
    cameAt.current = arrived;
  }, [arrived]);
  // `measured` and `fontLoads` stand for what `sizes` has learnt and forgotten.
  const heights = useMemo(
    () => timed.map((o) => (breakBefore.has(o.key) ? sizes.get("break", o.key) : 0) + sizes.get(dayRowShape(o), o.key)),
    [timed, breakBefore, sizes, measured, fontLoads],
  );
  const tops = useMemo(() => stackTops(heights, 0), [heights]);
  const span = useDrawnSpan(scroller, list, tops);
  const focused = useFocusedKey(list, "data-occurrence");
  const runs = useMemo(() => {
    const [first, end] = itemsIn(tops, heights, span);
    const keep = focused === null ? -1 : timed.findIndex((o) => o.key === focused);
    return drawnRuns(withFocused(first, end, keep, timed.length), tops, timed.length, 0);
  }, [tops, heights, span, focused, timed]);

  useLayoutEffect(() => {
    if (!list) return;
    const byKey = new Map(timed.map((o) => [o.key, o]));
    let changed = false;
    for (const row of list.querySelectorAll<HTMLElement>("[data-occurrence]")) {
      const occ = byKey.get(row.dataset.occurrence ?? "");
      if (occ) changed = sizes.learn(dayRowShape(occ), occ.key, row.getBoundingClientRect().height) || changed;
    }
    for (const gap of list.querySelectorAll<HTMLElement>("[data-break]")) {
      changed = sizes.learn("break", gap.dataset.break ?? "", gap.getBoundingClientRect().height) || changed;
    }
    if (changed) setMeasured((n) => n + 1);
    // Not on every second's tick: what is drawn, and so its sizes, change only with these.
  }, [list, runs, timed, sizes]);

  const drawnAt = performance.now();
  return (
    <section className="flex flex-col">
      <h3 className="mb-2 text-[12px] font-medium uppercase tracking-wide text-muted">{uiText.today.day}</h3>
      <div ref={setList}>
        {/* One flat list of keyed elements: a row keeps its element (and the focus) when the runs around it change. */}
        {runs.flatMap((run) =>
          "space" in run ? (
            <div key={`space:${run.at}`} aria-hidden="true" style={{ height: run.space }} />
          ) : (
            timed.slice(run.from, run.to).map((o, j) => {
              const i = run.from + j;
              const gap = breakBefore.get(o.key);
              const live = isToday && gap !== undefined && gap.start.getTime() <= t && gap.end.getTime() > t;
              return (
                <div key={o.key}>
                  {gap && (
                    <BreakRow
                      gap={gap}
                      leftNow={live ? minutesLeft(gap.end, now) : null}
                      faded={isToday && gap.end.getTime() <= t}
                      timeFormat={timeFormat}
                    />
                  )}
                  <DayRow
                    occ={o}
                    index={i}
                    rise={drawnAt - (arrived.get(o.key) ?? drawnAt) < RISE_WINDOW_MS}
                    schedule={schedules.get(o.event.scheduleId)}
                    opacity={rowOpacity(o, now, isToday)}
                    current={isToday && o.start.getTime() <= t && o.end.getTime() > t}
                    timeFormat={timeFormat}
                  />
                </div>
              );
            })
          ),
        )}
      </div>
    </section>
  );
}
