import { ChevronLeft, ChevronRight } from "lucide-react";
import { useMemo, useState } from "react";
import { uiText } from "../../i18n/language";
import { periodBreakdown } from "../../model/statistics";
import { useDataStore } from "../../store/dataStore";
import { SegmentedControl } from "../../ui/controls/SegmentedControl";
import { IconButton } from "../../ui/kit/Button";
import { SparkleMark } from "../../ui/kit/marks";
import { PageHeader } from "../../ui/PageHeader";
import { normalWeekStart } from "../period/periodFunctions";
import { useOccurrences } from "../period/useOccurrences";
import { MISSING_SCHEDULE_COLOR, useScheduleMap } from "../period/useScheduleMap";
import { Card, LAVENDER, MAX_TAG_ROWS, ProgressPanel, SharePanel, WeekdayChart, type ShareRow } from "./StatsPanels";
import { stepStatsCursor, type StatsPeriodKind } from "./statsPeriod";
import { useStatsPeriod } from "./useStatsPeriod";

/** Booked hours and done occurrences over a week, a month or all time. */
export default function StatsView() {
  const [kind, setKind] = useState<StatsPeriodKind>("week");
  const [cursor, setCursor] = useState(() => new Date());
  const weekStart = normalWeekStart(useDataStore((s) => s.settings.weekStart));
  const tagColors = useDataStore((s) => s.settings.tagColors);
  const schedules = useScheduleMap();
  const range = useStatsPeriod(kind, cursor);
  const occurrences = useOccurrences(range.start, range.end);
  // Once per change of the occurrences (data, period, tag filter) or the week start.
  const breakdown = useMemo(() => periodBreakdown(occurrences, new Date(), weekStart), [occurrences, weekStart]);

  const scheduleRows = useMemo<ShareRow[]>(
    () =>
      breakdown.bySchedule.map((s) => {
        const schedule = schedules.get(s.id);
        return {
          key: s.id,
          label: schedule ? `${schedule.icon} ${schedule.name}` : "—",
          color: schedule?.color ?? MISSING_SCHEDULE_COLOR,
          minutes: s.minutes,
          count: s.count,
        };
      }),
    [breakdown, schedules],
  );
  const tagRows = useMemo<ShareRow[]>(
    () =>
      breakdown.byTag.slice(0, MAX_TAG_ROWS).map((t) => {
        const color = Object.hasOwn(tagColors ?? {}, t.tag) ? tagColors[t.tag] : "";
        return {
          key: t.tag,
          label: `#${t.tag}`,
          color: typeof color === "string" && color !== "" ? color : LAVENDER,
          minutes: t.minutes,
          count: t.count,
        };
      }),
    [breakdown, tagColors],
  );

  const { done, missed, upcoming, summary } = breakdown;
  const total = done + missed + upcoming;
  const pct = total > 0 ? Math.round((done / total) * 100) : 0;
  const choose = (next: StatsPeriodKind) => {
    setKind(next);
    setCursor(new Date());
  };
  const step = (count: number) => {
    if (kind !== "all") setCursor((c) => stepStatsCursor(kind, c, count));
  };

  return (
    <div className="pb-10">
      <PageHeader title={uiText.stats.title} subtitle={range.label}>
        <SegmentedControl<StatsPeriodKind>
          value={kind}
          onChange={choose}
          options={[
            { value: "week", label: uiText.stats.week },
            { value: "month", label: uiText.stats.month },
            { value: "all", label: uiText.stats.all },
          ]}
        />
        {kind !== "all" && (
          <>
            <IconButton size="sm" label={uiText.period.prev} onClick={() => step(-1)}>
              <ChevronLeft size={16} />
            </IconButton>
            <IconButton size="sm" label={uiText.period.next} onClick={() => step(1)}>
              <ChevronRight size={16} />
            </IconButton>
          </>
        )}
      </PageHeader>
      <div className="page">
        {total === 0 ? (
          <div className="flex flex-col items-center gap-3 py-20 text-center">
            <SparkleMark className="size-8 text-lavender-fg" />
            <p className="text-[15px] text-muted">{uiText.stats.empty}</p>
          </div>
        ) : (
          <>
            {/* Four a row, two where four would break a duration such as "20 ч 50 мин". */}
            <div className="grid grid-cols-[repeat(auto-fill,minmax(220px,1fr))] gap-3">
              <Card title={uiText.stats.hours} value={uiText.duration(summary.minutes)} hint={uiText.stats.hoursHint} />
              <Card title={uiText.stats.events} value={summary.count} />
              <Card title={uiText.stats.donePct} value={`${pct}%`} hint={uiText.stats.doneOf(done, total)} />
              <Card
                title={uiText.stats.missed}
                value={missed}
                hint={missed > 0 ? uiText.stats.missedHint : undefined}
              />
            </div>
            <ProgressPanel breakdown={breakdown} />
            <div className="mt-4 flex gap-4">
              <SharePanel title={uiText.stats.bySchedule} rows={scheduleRows} />
              <SharePanel title={uiText.stats.byTag} rows={tagRows} empty={uiText.stats.noTags} />
            </div>
            <WeekdayChart days={breakdown.byWeekday} />
          </>
        )}
      </div>
    </div>
  );
}
