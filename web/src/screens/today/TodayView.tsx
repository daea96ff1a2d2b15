import { addDays, startOfDay } from "date-fns";
import { useCallback, useMemo } from "react";
import { PageHeader } from "../../app/PageHeader";
import { occurrencesIn, useOccurrences } from "../../app/useOccurrences";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import { uiText } from "../../i18n/language";
import type { Occurrence, Schedule } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import { useNow } from "../../ui/hooks";
import { uiStore } from "../../ui/uiStore";
import { findBreaks, type BreakGap } from "../period/dayTimeline";
import { OccurrenceMenuArea } from "../period/OccurrenceContextMenu";
import { PeriodControl } from "../period/PeriodControl";
import { sameDay } from "../period/periodFunctions";
import { MISSING_SCHEDULE_COLOR, useScheduleMap } from "../period/useScheduleMap";
import { BreakRow } from "./BreakRow";
import { DayRow } from "./DayRow";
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

/** The day screen: the cursor's day as a list with its breaks, and on today what is on now and next. */
export default function TodayView() {
  const cursor = uiStore((s) => s.cursor);
  const timeFormat = dataStore((s) => s.settings.timeFormat);
  const schedules = useScheduleMap();
  const now = useNow(1000);

  // Everything below up to `isToday` depends on the day only, so the
  // one-second clock re-runs none of it.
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

  return (
    <div className="scroll h-full overflow-y-auto">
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
                <NowCard current={current} breakNow={breakNow} hasNext={next !== null} now={now} schedules={schedules} timeFormat={timeFormat} />
                <NextCard next={next} now={now} schedule={next ? schedules.get(next.event.scheduleId) : undefined} timeFormat={timeFormat} />
                <div className="hidden min-[1400px]:block">
                  <TomorrowPanel day={day} following={tomorrow} schedules={schedules} timeFormat={timeFormat} />
                </div>
              </aside>
            )}
            <OccurrenceMenuArea lookup={lookup}>
              <div className="flex min-w-0 flex-col gap-6">
                {allDay.length > 0 && <AllDayStrip list={allDay} schedules={schedules} />}
                {timed.length > 0 && (
                  <DayList timed={timed} breakBefore={breakBefore} now={now} isToday={isToday} schedules={schedules} timeFormat={timeFormat} />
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
}

function DayList({ timed, breakBefore, now, isToday, schedules, timeFormat }: DayListProps) {
  const t = now.getTime();
  return (
    <section className="flex flex-col">
      <h3 className="mb-2 text-[12px] font-medium uppercase tracking-wide text-muted">{uiText.today.day}</h3>
      {timed.map((o, i) => {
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
              schedule={schedules.get(o.event.scheduleId)}
              opacity={rowOpacity(o, now, isToday)}
              current={isToday && o.start.getTime() <= t && o.end.getTime() > t}
              timeFormat={timeFormat}
            />
          </div>
        );
      })}
    </section>
  );
}
