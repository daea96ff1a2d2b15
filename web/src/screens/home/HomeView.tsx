import { addDays, format, startOfDay } from "date-fns";
import { useCallback, useMemo } from "react";
import { dateLocale, uiText } from "../../i18n/language";
import { summarizeOccurrences } from "../../model/statistics";
import { useDataStore, visibleEvents } from "../../store/dataStore";
import { uiStore } from "../../ui/uiStore";
import { pageClock, useClock } from "../../ui/secondClock";
import { capitalizeFirst, weekRange } from "../period/periodFunctions";
import { occurrencesIn, useOccurrences } from "../period/useOccurrences";
import { useScheduleMap } from "../period/useScheduleMap";
import { FocusCard } from "./FocusCard";
import { cardPlace } from "./HomeCard";
import { FreeSlotsCard, LinksCard, ProgressCard, RecentNotesCard, TodayPlanCard, WeekChartCard } from "./HomeCards";
import { HeroCard } from "./HeroCard";
import {
  dayLists,
  eventsNear,
  homeFreeSlots,
  homeLinks,
  laterOccurrences,
  minuteOf,
  NEXT_DAYS,
  occurrencesWithin,
  progressRows,
  recentNotes,
  weekLists,
} from "./homeModel";

const spans = {
  hero: "col-span-6 lg:col-span-4",
  focus: "col-span-6 sm:col-span-3 lg:col-span-2",
  plan: "col-span-6 lg:col-span-3",
  week: "col-span-6 lg:col-span-3",
  progress: "col-span-6 sm:col-span-3 lg:col-span-2",
  free: "col-span-6 sm:col-span-3 lg:col-span-2",
  notes: "col-span-6 lg:col-span-2",
  links: "col-span-6",
};
// Made once, so the memoised cards see the same props every second.
const place = Object.fromEntries(Object.entries(spans).map(([card, span], i) => [card, cardPlace(i, span)])) as Record<
  keyof typeof spans,
  ReturnType<typeof cardPlace>
>;

const minuteMsOf = (ms: number) => minuteOf(new Date(ms)).getTime();

/** The start screen: a greeting and cards that sum up the day and the week. */
export default function HomeView() {
  // The screen's second, resting while the window is closed to the tray. The
  // screen itself follows it by the minute: the few texts and bars that move
  // each second read it on their own, so a second re-renders only them.
  const clock = pageClock;
  const minuteMs = useClock(clock, minuteMsOf);
  const minute = useMemo(() => new Date(minuteMs), [minuteMs]);
  const dayMs = startOfDay(minute).getTime();
  const { day, tomorrow, horizon } = useMemo(() => {
    const d = new Date(dayMs);
    return { day: d, tomorrow: addDays(d, 1), horizon: addDays(d, NEXT_DAYS) };
  }, [dayMs]);

  const schedules = useDataStore((s) => s.schedules);
  const events = useDataStore((s) => s.events);
  const notes = useDataStore((s) => s.notes);
  const links = useDataStore((s) => s.links);
  const settings = useDataStore((s) => s.settings);
  const scheduleMap = useScheduleMap();

  const weekStart = settings.weekStart;
  const week = useMemo(() => weekRange(day, weekStart), [day, weekStart]);
  const weekEnd = useMemo(() => new Date(week.end.getTime() + 1), [week]);
  const weekOccurrences = useOccurrences(week.start, weekEnd);
  const tagFilter = uiStore((s) => s.tagFilter);
  // Days inside the week are cut from its occurrences; others are expanded.
  const expand = useCallback(
    (from: Date, to: Date) =>
      occurrencesWithin(weekOccurrences, week.start, weekEnd, from, to) ??
      occurrencesIn(schedules, events, tagFilter, from, to),
    [weekOccurrences, week, weekEnd, schedules, events, tagFilter],
  );
  const today = useMemo(() => expand(day, tomorrow), [expand, day, tomorrow]);
  const later = useMemo(() => laterOccurrences(expand, tomorrow, horizon), [expand, tomorrow, horizon]);
  const weekDays = useMemo(() => Array.from({ length: 7 }, (_, i) => addDays(week.start, i)), [week]);

  const dayList = useMemo(() => dayLists(today, later, minute), [today, later, minute]);
  const weekList = useMemo(() => weekLists(weekOccurrences, minute, weekStart), [weekOccurrences, minute, weekStart]);
  const progress = useMemo(() => progressRows(schedules, events, minute), [schedules, events, minute]);
  // The three searched days' events, cut once a day and per data change; the search itself runs each minute.
  const near = useMemo(() => eventsNear(visibleEvents({ schedules, events }), day, 3), [schedules, events, day]);
  const { dayStartHour, dayEndHour, timeFormat } = settings;
  const slots = useMemo(
    () => homeFreeSlots(near, { dayStartHour, dayEndHour }, minute),
    [near, dayStartHour, dayEndHour, minute],
  );
  const recent = useMemo(() => recentNotes(notes), [notes]);
  const shownLinks = useMemo(() => homeLinks(links), [links]);
  const subtitle = useMemo(() => {
    const date = capitalizeFirst(format(day, "EEEE, d MMMM", { locale: dateLocale }));
    return today.length > 0 ? `${date} · ${uiText.summary(summarizeOccurrences(today), true)}` : date;
  }, [day, today]);

  return (
    <div className="scroll h-full overflow-y-auto">
      <div className="mx-auto w-full max-w-[1280px] px-8 pt-7 pb-16">
        <header className="pb-6">
          <h1 className="text-[28px] leading-tight font-medium tracking-[-0.045em]">
            {uiText.home.greeting(minute.getHours())}
          </h1>
          <p className="mt-2 text-[14px] text-muted">{subtitle}</p>
        </header>
        <div className="grid grid-cols-6 gap-4">
          <HeroCard
            current={dayList.current}
            next={dayList.next}
            minute={minute}
            clock={clock}
            schedules={scheduleMap}
            timeFormat={timeFormat}
            {...place.hero}
          />
          <FocusCard current={dayList.current} clock={clock} schedules={scheduleMap} {...place.focus} />
          <TodayPlanCard
            day={dayList}
            minute={minute}
            schedules={scheduleMap}
            timeFormat={timeFormat}
            {...place.plan}
          />
          <WeekChartCard week={weekList} days={weekDays} today={day} {...place.week} />
          <ProgressCard rows={progress} {...place.progress} />
          <FreeSlotsCard slots={slots} today={day} timeFormat={timeFormat} {...place.free} />
          <RecentNotesCard notes={recent} minute={minute} {...place.notes} />
          <LinksCard links={shownLinks} {...place.links} />
        </div>
      </div>
    </div>
  );
}
