// The cards of the home screen below the hero and the focus card. Each gets
// only what changes once a minute or with the data, so the one-second clock
// does not re-render them.
import { format } from "date-fns";
import { CalendarPlus, ExternalLink, Star } from "lucide-react";
import { memo, type CSSProperties } from "react";
import { openNewEvent, openOccurrenceEditor } from "../../flows/eventFlows";
import { dateLocale, uiText } from "../../i18n/language";
import { formatTime, formatTimeRange } from "../../model/dates";
import type { FreeSlot } from "../../model/freeSlots";
import { displayHost, withScheme } from "../../model/links";
import type { Link, Note, Schedule } from "../../model/records";
import { openNote } from "../../notes/noteSelection";
import { openUrl } from "../../platform/bridge";
import { joinClassNames } from "../../ui/classNames";
import { Button } from "../../ui/kit/Button";
import { uiStore } from "../../ui/uiStore";
import { DoneCheckbox } from "../period/DoneCheckbox";
import { OccurrenceContextMenu } from "../period/OccurrenceContextMenu";
import { capitalizeFirst, sameDay } from "../period/periodFunctions";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import { editedAgo } from "../notes/noteDates";
import { HomeCard } from "./HomeCard";
import type { DayLists, ProgressRow, WeekLists } from "./homeModel";

interface Placed {
  className?: string;
  style?: CSSProperties;
}

export const TodayPlanCard = memo(function TodayPlanCard({
  day,
  minute,
  schedules,
  timeFormat,
  className,
  style,
}: Placed & { day: DayLists; minute: Date; schedules: ReadonlyMap<string, Schedule>; timeFormat: string }) {
  const t = minute.getTime();
  return (
    <HomeCard
      title={uiText.home.today}
      aside={uiText.home.todayLeft(day.left)}
      view="today"
      className={className}
      style={style}
    >
      {day.timed.length === 0 ? (
        <div className="flex flex-1 flex-col items-start gap-3">
          <p className="text-[14px] text-muted">{uiText.home.todayEmpty}</p>
          <Button size="sm" onClick={() => openNewEvent()}>
            {uiText.today.emptyCreate}
          </Button>
        </div>
      ) : (
        <ul className="flex flex-col gap-1">
          {day.planRows.map((o) => {
            const current = o === day.current;
            const over = o.end.getTime() <= t;
            return (
              <li key={o.key}>
                <OccurrenceContextMenu occ={o}>
                  <div
                    role="button"
                    tabIndex={0}
                    data-occurrence={o.key}
                    onClick={() => openOccurrenceEditor(o.event, o.date)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") openOccurrenceEditor(o.event, o.date);
                    }}
                    className={joinClassNames(
                      "flex items-center gap-3 rounded-xl px-2 py-1.5 text-[13px] hover:bg-hover",
                      current && "bg-hover",
                    )}
                    style={{ opacity: over ? 0.5 : 1 }}
                  >
                    <span onClick={(e) => e.stopPropagation()}>
                      <DoneCheckbox occ={o} />
                    </span>
                    <span className="w-[92px] shrink-0 font-mono text-[12px] text-muted">
                      {formatTimeRange(o.start, o.end, timeFormat)}
                    </span>
                    <span
                      className="size-2 shrink-0 rounded-full"
                      style={{ backgroundColor: schedules.get(o.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR }}
                    />
                    <span className={joinClassNames("min-w-0 flex-1 truncate", current && "font-medium")}>
                      {o.event.title}
                    </span>
                    {current && (
                      <span className="shrink-0 rounded-full bg-now px-2 py-0.5 text-[11px] text-white">
                        {uiText.today.now}
                      </span>
                    )}
                  </div>
                </OccurrenceContextMenu>
              </li>
            );
          })}
        </ul>
      )}
    </HomeCard>
  );
});

export const WeekChartCard = memo(function WeekChartCard({
  week,
  days,
  today,
  className,
  style,
}: Placed & { week: WeekLists; days: readonly Date[]; today: Date }) {
  const { summary } = week.breakdown;
  return (
    <HomeCard
      title={uiText.home.week}
      aside={uiText.home.weekDone(week.donePercent)}
      view="week"
      className={className}
      style={style}
    >
      <p className="text-[22px] font-medium tracking-[-0.03em]">
        {uiText.home.hours(Math.round(summary.minutes))}{" "}
        <span className="text-muted">· {uiText.home.eventsCount(summary.count)}</span>
      </p>
      <div className="mt-4 grid h-[120px] grid-cols-7 items-end gap-2">
        {days.map((d, i) => (
          <button
            key={d.getTime()}
            type="button"
            data-bar={i}
            aria-label={format(d, "EEEE, d MMMM", { locale: dateLocale })}
            onClick={() => uiStore.getState().go("today", d)}
            className="flex h-full flex-col items-center justify-end gap-1.5"
          >
            <span className="flex w-full flex-1 items-end">
              <span
                className={joinClassNames("w-full rounded-md", sameDay(d, today) ? "bg-lavender" : "bg-faint")}
                style={{ height: `${week.bars[i] * 100}%`, minHeight: week.bars[i] > 0 ? 2 : 0 }}
              />
            </span>
            <span className="text-[11px] text-muted">
              {capitalizeFirst(format(d, "EEEEEE", { locale: dateLocale }))}
            </span>
          </button>
        ))}
      </div>
    </HomeCard>
  );
});

export const ProgressCard = memo(function ProgressCard({
  rows,
  className,
  style,
}: Placed & { rows: readonly ProgressRow[] }) {
  return (
    <HomeCard title={uiText.home.progress} view="schedules" className={className} style={style}>
      {rows.length === 0 ? (
        <p className="text-[14px] text-muted">{uiText.home.todayEmpty}</p>
      ) : (
        <ul className="flex flex-col gap-3">
          {rows.map(({ schedule, progress, percent }) => (
            <li key={schedule.id} className="flex flex-col gap-1.5">
              <div className="flex items-center gap-2 text-[13px]">
                <span>{schedule.icon}</span>
                <span className="min-w-0 flex-1 truncate">{schedule.name}</span>
                <span className="shrink-0 text-[12px] text-muted">
                  {uiText.home.progressLine(progress.done, progress.total)}
                </span>
              </div>
              <div className="h-2 overflow-hidden rounded-full bg-hover">
                <div
                  className="h-full rounded-full"
                  style={{ width: `${percent}%`, backgroundColor: schedule.color }}
                />
              </div>
            </li>
          ))}
        </ul>
      )}
    </HomeCard>
  );
});

function slotDay(start: Date, today: Date): string {
  if (sameDay(start, today)) return uiText.nav.today;
  return format(start, "EEEEEE, d MMM", { locale: dateLocale }).split(" ").map(capitalizeFirst).join(" ");
}

export const FreeSlotsCard = memo(function FreeSlotsCard({
  slots,
  today,
  timeFormat,
  className,
  style,
}: Placed & { slots: readonly FreeSlot[]; today: Date; timeFormat: string }) {
  return (
    <HomeCard title={uiText.home.free} aside={uiText.duration(60)} className={className} style={style}>
      {slots.length === 0 ? (
        <p className="text-[14px] text-muted">{uiText.home.freeNone}</p>
      ) : (
        <ul className="flex flex-col gap-1.5">
          {slots.map((slot) => (
            <li key={slot.start.getTime()}>
              <button
                type="button"
                data-slot={slot.start.toISOString()}
                onClick={() => {
                  uiStore.getState().go("week", slot.start);
                  openNewEvent(slot.start, 60);
                }}
                className="group flex w-full items-center gap-3 rounded-xl border border-glass px-3 py-2 text-left text-[13px] hover:bg-hover"
              >
                <span className="min-w-0 flex-1">
                  <span className="block truncate">
                    {slotDay(slot.start, today)} · {formatTime(slot.start, timeFormat)}
                  </span>
                  <span className="block text-[12px] text-muted">{uiText.free.slot(slot.gapMinutes)}</span>
                </span>
                <CalendarPlus size={15} className="shrink-0 text-muted group-hover:text-fg" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </HomeCard>
  );
});

export const RecentNotesCard = memo(function RecentNotesCard({
  notes,
  minute,
  className,
  style,
}: Placed & { notes: readonly Note[]; minute: Date }) {
  return (
    <HomeCard title={uiText.home.notes} view="notes" className={className} style={style}>
      {notes.length === 0 ? (
        <div className="flex flex-col items-start gap-3">
          <p className="text-[14px] text-muted">{uiText.home.notesEmpty}</p>
          <Button size="sm" onClick={() => uiStore.getState().go("notes")}>
            {uiText.notes.add}
          </Button>
        </div>
      ) : (
        <ul className="flex flex-col gap-1">
          {notes.map((n) => (
            <li key={n.id}>
              <button
                type="button"
                data-note={n.id}
                onClick={() => openNote(n.id)}
                className="flex w-full flex-col items-start rounded-xl px-2 py-1.5 text-left hover:bg-hover"
              >
                <span className="w-full truncate text-[13px]">{n.title || uiText.notes.untitled}</span>
                <span className="text-[12px] text-muted">{editedAgo(n.updatedAt, minute)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </HomeCard>
  );
});

export const LinksCard = memo(function LinksCard({ links, className, style }: Placed & { links: readonly Link[] }) {
  return (
    <HomeCard title={uiText.home.links} view="links" className={className} style={style}>
      {links.length === 0 ? (
        <p className="text-[14px] text-muted">{uiText.home.linksEmpty}</p>
      ) : (
        <ul className="grid grid-cols-2 gap-2 lg:grid-cols-4">
          {links.map((l) => (
            <li key={l.id}>
              <button
                type="button"
                data-link={l.id}
                onClick={() => void openUrl(withScheme(l.url)).catch(() => undefined)}
                className="group flex w-full items-center gap-3 rounded-xl border border-glass px-3 py-2 text-left hover:bg-hover"
              >
                <Star size={14} className="shrink-0 text-butter-fg" />
                <span className="min-w-0 flex-1">
                  <span className="block truncate text-[13px]">{l.title}</span>
                  <span className="block truncate text-[12px] text-muted">{displayHost(l.url)}</span>
                </span>
                <ExternalLink size={13} className="shrink-0 text-muted opacity-0 group-hover:opacity-100" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </HomeCard>
  );
});
