import { addDays, format } from "date-fns";
import { CalendarSearch, CopyPlus } from "lucide-react";
import { memo, useCallback, useMemo, useRef } from "react";
import { copyWeekToNext } from "../../flows/eventFlows";
import { dateLocale, uiText } from "../../i18n/language";
import type { Occurrence, Schedule } from "../../model/records";
import { summarizeOccurrences } from "../../model/statistics";
import { dataStore } from "../../store/dataStore";
import { useNow } from "../../ui/hooks";
import { IconButton } from "../../ui/kit/Button";
import { PageHeader } from "../../ui/PageHeader";
import { uiStore } from "../../ui/uiStore";
import { OccurrenceMenuArea } from "../period/OccurrenceContextMenu";
import { PeriodControl } from "../period/PeriodControl";
import { capitalizeFirst, normalWeekStart, periodTitle, sameDay, weekRange } from "../period/periodFunctions";
import { useOccurrences } from "../period/useOccurrences";
import { MISSING_SCHEDULE_COLOR, useScheduleMap } from "../period/useScheduleMap";
import { AllDayChip } from "./AllDayChip";
import type { DayColumnData } from "./DayColumn";
import { visibleHours } from "./weekDrag";
import { WeekGrid } from "./WeekGrid";
import {
  allDayOnDay,
  clipToHours,
  daySegments,
  GUTTER_PX,
  layoutColumns,
  NOW_REFRESH_MS,
  sameSegments,
  shownDays,
  type ShownDay,
} from "./weekLayout";

// Header rows leave the width of the grid's scroll bar free, so their columns line up.
const SCROLLBAR_PX = 10;

/** The week as a time grid: move, resize and create with the pointer, select with Ctrl+click. */
export default function WeekView() {
  const cursor = uiStore((s) => s.cursor);
  const selection = uiStore((s) => s.selection);
  const settings = dataStore((s) => s.settings);
  const schedules = useScheduleMap();
  const now = useNow(NOW_REFRESH_MS);

  const weekStartDay = normalWeekStart(settings.weekStart);
  const startMs = weekRange(cursor, weekStartDay).start.getTime();
  const { weekStart, weekEnd } = useMemo(() => {
    const start = new Date(startMs);
    return { weekStart: start, weekEnd: addDays(start, 7) };
  }, [startMs]);
  const hideWeekends = settings.hideWeekends === true;
  const days = useMemo(() => shownDays(weekStart, hideWeekends), [weekStart, hideWeekends]);
  const { startHour, endHour } = visibleHours(settings.dayStartHour, settings.dayEndHour);

  // Always all seven days, also with the weekend hidden: the summary counts them.
  const occurrences = useOccurrences(weekStart, weekEnd);
  const clipped = useMemo(
    () => clipToHours(daySegments(occurrences, days), days.length, startHour, endHour),
    [occurrences, days, startHour, endHour],
  );
  // A day whose segments are those it had keeps its layout, computed once.
  const shownColumns = useRef<ReadonlyMap<string, DayColumnData>>(new Map());
  const columns = useMemo(() => {
    const next = days.map((d): DayColumnData => {
      const segments = clipped.visible.filter((s) => s.day === d.index);
      const old = shownColumns.current.get(d.text);
      return old && sameSegments(old.segments, segments) ? old : { segments, slots: layoutColumns(segments) };
    });
    shownColumns.current = new Map(days.map((d, i) => [d.text, next[i]]));
    return next;
  }, [clipped, days]);
  const hasAllDay = useMemo(() => occurrences.some((o) => o.event.allDay), [occurrences]);
  const allDayByDay = useMemo(
    () => (hasAllDay ? days.map((d) => allDayOnDay(occurrences, d.date)) : []),
    [hasAllDay, days, occurrences],
  );
  const subtitle = useMemo(
    () => (occurrences.length > 0 ? uiText.summary(summarizeOccurrences(occurrences), true) : uiText.week.dblHint),
    [occurrences],
  );
  const selected = useMemo(() => new Set(selection.map((o) => o.key)), [selection]);
  const timeFormat = settings.timeFormat;
  const tagColors = settings.tagColors;

  // The same element while the week is the same: a change to the events leaves the buttons and
  // their tooltips alone.
  const actions = useMemo(
    () => (
      <div className="flex items-center gap-1">
        <IconButton size="sm" label={uiText.copyWeek.action} onClick={() => void copyWeekToNext(weekStart)}>
          <CopyPlus size={16} />
        </IconButton>
        <IconButton size="sm" label={uiText.free.open} onClick={() => uiStore.getState().setFreeTime(true)}>
          <CalendarSearch size={16} />
        </IconButton>
        <PeriodControl view="week" />
      </div>
    ),
    [weekStart],
  );

  return (
    <div className="flex h-full min-h-0 flex-col">
      <PageHeader wide title={periodTitle("week", cursor, weekStartDay)} subtitle={subtitle}>
        {actions}
      </PageHeader>
      <div className="flex min-h-0 flex-1 flex-col px-8 pb-6">
        <DayHeaderRow days={days} now={now} />
        {hasAllDay && <AllDayRow days={days} lists={allDayByDay} schedules={schedules} />}
        <div className="flex min-h-0 flex-1 flex-col border-t border-line">
          <WeekGrid
            days={days}
            columns={columns}
            hidden={clipped.hidden}
            startHour={startHour}
            endHour={endHour}
            timeFormat={timeFormat}
            tagColors={tagColors}
            schedules={schedules}
            selected={selected}
            now={now}
          />
        </div>
      </div>
    </div>
  );
}

function rowStyle(count: number) {
  return { gridTemplateColumns: `${GUTTER_PX}px repeat(${count}, minmax(0, 1fr))`, paddingRight: SCROLLBAR_PX };
}

// Drawn again only when the days or the clock move, not on a change to the events.
const DayHeaderRow = memo(function DayHeaderRow({ days, now }: { days: readonly ShownDay[]; now: Date }) {
  return (
    <div className="grid shrink-0 pb-2" style={rowStyle(days.length)}>
      <span />
      {days.map((d) => {
        const wd = d.date.getDay();
        const today = sameDay(d.date, now);
        return (
          <button
            key={d.text}
            type="button"
            data-day-header={d.text}
            className="flex items-center justify-center gap-1.5 rounded-lg py-1 text-[13px] hover:bg-hover"
            onClick={() => uiStore.getState().go("today", d.date)}
          >
            <span className={wd === 0 || wd === 6 ? "text-subtle" : "text-muted"}>
              {capitalizeFirst(format(d.date, "EEEEEE", { locale: dateLocale }))}
            </span>
            <span
              className={`inline-flex size-7 items-center justify-center rounded-full font-medium ${today ? "bg-lavender text-ink" : ""}`}
            >
              {d.date.getDate()}
            </span>
          </button>
        );
      })}
    </div>
  );
});

function AllDayRow({
  days,
  lists,
  schedules,
}: {
  days: readonly ShownDay[];
  lists: readonly Occurrence[][];
  schedules: ReadonlyMap<string, Schedule>;
}) {
  // Asked on a right click only.
  const lookup = useCallback((key: string) => lists.flat().find((o) => o.key === key), [lists]);
  return (
    <OccurrenceMenuArea lookup={lookup}>
      <div className="grid shrink-0 border-t border-line py-1" style={rowStyle(days.length)} data-all-day-row>
        <span className="self-center pr-2 text-right text-[10.5px] text-muted">{uiText.week.allDay}</span>
        {days.map((d) => (
          <div key={d.text} className="flex min-w-0 flex-col gap-0.5 px-0.5" data-all-day={d.text}>
            {(lists[d.index] ?? []).map((o) => (
              <AllDayChip
                key={o.key}
                occ={o}
                color={schedules.get(o.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR}
              />
            ))}
          </div>
        ))}
      </div>
    </OccurrenceMenuArea>
  );
}
