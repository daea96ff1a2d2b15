import { format } from "date-fns";
import {
  startTransition,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent,
} from "react";
import { openNewEvent, openOccurrenceEditor } from "../../flows/eventFlows";
import { dateLocale } from "../../i18n/language";
import { timeText } from "../../model/clockTimes";
import type { Occurrence, Schedule } from "../../model/records";
import { afterNextFrame } from "../../ui/afterNextFrame";
import { sameDay } from "../period/periodFunctions";
import { OccurrenceMenuArea } from "../period/OccurrenceContextMenu";
import { BlockTip, useBlockTip } from "./BlockTip";
import { DayColumn, type DayColumnData, type GridWindow } from "./DayColumn";
import type { BlockDragView } from "./blockView";
import { useGridPointer, type MoveState } from "./useGridPointer";
import { applyDrag, createRange, dayDeltaOf, doubleClickMinute, initialScrollTop, nowLineTop } from "./weekDrag";
import { GUTTER_PX, HOUR_PX, type HiddenCounts, type ShownDay } from "./weekLayout";

export interface WeekGridProps {
  days: readonly ShownDay[];
  /** Clipped segments per shown day, with their layout; an unchanged day keeps its object. */
  columns: readonly DayColumnData[];
  hidden: readonly HiddenCounts[];
  startHour: number;
  endHour: number;
  timeFormat: string;
  tagColors: Readonly<Record<string, string>>;
  schedules: ReadonlyMap<string, Schedule>;
  selected: ReadonlySet<string>;
  now: Date;
}

function hourLabel(hour: number, timeFormat: string): string {
  return timeFormat === "24" ? timeText(hour * 60) : format(new Date(2000, 0, 1, hour), "h a", { locale: dateLocale });
}

function nowBadge(now: Date, timeFormat: string): string {
  return timeFormat === "24" ? format(now, "HH:mm") : format(now, "h:mm");
}

/** The scrolling time grid: hour gutter, day columns, blocks, counters and the now line. */
export function WeekGrid(props: WeekGridProps) {
  const { days, columns, hidden, startHour, endHour, timeFormat, tagColors, schedules, selected, now } = props;
  const visibleMinutes = (endHour - startHour) * 60;
  const scroller = useRef<HTMLDivElement>(null);
  const columnsBox = useRef<HTMLDivElement>(null);
  const [columnWidth, setColumnWidth] = useState(0);

  // The part of the grid the scroller shows, in px from the grid's top; null until it has a height.
  const viewport = useRef<GridWindow | null>(null);
  const readViewport = useCallback(() => {
    const el = scroller.current;
    viewport.current = el && el.clientHeight > 0 ? { top: el.scrollTop, height: el.clientHeight } : null;
  }, []);

  const measure = useCallback(() => {
    const width = columnsBox.current?.getBoundingClientRect().width ?? 0;
    return days.length > 0 ? width / days.length : 0;
  }, [days.length]);

  useLayoutEffect(() => {
    setColumnWidth(measure());
    readViewport();
    const box = columnsBox.current;
    if (!box || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      setColumnWidth(measure());
      readViewport();
    });
    observer.observe(box);
    return () => observer.disconnect();
  }, [measure, readViewport]);

  // Opens two hours before now on the current week, else at 07:00; only
  // when the shown days or the start hour change, never on a data change.
  const daysKey = days.map((d) => d.text).join(",");
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const today = new Date();
    el.scrollTop = initialScrollTop(
      days.some((d) => sameDay(d.date, today)),
      today,
      startHour,
    );
    readViewport();
  }, [daysKey, startHour, readViewport]);

  // When the week's blocks change, the first pass draws those in view (and
  // those already drawn) in the days that changed, and a second,
  // interruptible one all the others once that frame is painted: a week of
  // hundreds shows at once, and every block is in the document right after.
  // Started at once, the second pass would run before the frame or inside it.
  const [settledColumns, setSettledColumns] = useState(columns);
  const partial = settledColumns === columns ? null : viewport.current;
  useEffect(() => {
    if (settledColumns === columns) return;
    const due = afterNextFrame(() => startTransition(() => setSettledColumns(columns)));
    return due.cancel;
  }, [columns, settledColumns]);

  const pointer = useGridPointer({ days, startHour, visibleMinutes, columnWidth: measure });
  const { move } = pointer;
  const onOpen = useCallback((occ: Occurrence) => openOccurrenceEditor(occ.event, occ.date), []);
  const byKey = useMemo(() => {
    const map = new Map<string, Occurrence>();
    for (const c of columns) for (const seg of c.segments) map.set(seg.occ.key, seg.occ);
    return map;
  }, [columns]);
  const lookup = useCallback((key: string) => byKey.get(key), [byKey]);
  const tip = useBlockTip(lookup);

  const dragView = useMemo(() => blockDragView(move, days, columnWidth || 100), [move, days, columnWidth]);
  const lineTop = nowLineTop(now, startHour, endHour);
  const todayIndex = days.findIndex((d) => sameDay(d.date, now));
  const hours = useMemo(
    () => Array.from({ length: Math.max(0, endHour - startHour - 1) }, (_, i) => startHour + i + 1),
    [startHour, endHour],
  );

  const onDoubleClick = useCallback(
    (e: MouseEvent<HTMLElement>, day: ShownDay) => {
      if (e.target !== e.currentTarget) return;
      const offset = e.clientY - e.currentTarget.getBoundingClientRect().top;
      const minute = doubleClickMinute(offset, startHour, endHour);
      openNewEvent(new Date(day.date.getFullYear(), day.date.getMonth(), day.date.getDate(), 0, minute), 60);
    },
    [startHour, endHour],
  );

  const height = (visibleMinutes / 60) * HOUR_PX;
  const create =
    pointer.create && pointer.create.moved ? { ...createRange(pointer.create), day: pointer.create.day } : null;
  const nowMs = now.getTime();

  return (
    <OccurrenceMenuArea lookup={lookup}>
      <div
        ref={scroller}
        className="scroll relative min-h-0 flex-1 overflow-y-scroll"
        data-week-grid
        onPointerOver={tip.onPointerOver}
        onPointerOut={tip.onPointerOut}
        onPointerDownCapture={tip.hide}
        onScroll={() => {
          tip.hide();
          readViewport();
        }}
      >
        <div
          className="relative flex"
          style={{ height }}
          onPointerMove={pointer.onPointerMove}
          onPointerUp={pointer.onPointerUp}
          onPointerCancel={pointer.onPointerCancel}
        >
          <div className="relative shrink-0" style={{ width: GUTTER_PX }}>
            {hours.map((h) => (
              <span
                key={h}
                className="absolute right-2 -translate-y-1/2 font-mono text-[10.5px] text-muted"
                style={{ top: (h - startHour) * HOUR_PX }}
              >
                {hourLabel(h, timeFormat)}
              </span>
            ))}
            {lineTop !== null && todayIndex >= 0 && (
              <span
                className="absolute right-1 z-30 -translate-y-1/2 rounded-full bg-now px-1.5 py-px font-mono text-[10px] text-white"
                style={{ top: lineTop }}
                data-now-badge
              >
                {nowBadge(now, timeFormat)}
              </span>
            )}
          </div>
          <div
            ref={columnsBox}
            className="relative grid flex-1"
            style={{ gridTemplateColumns: `repeat(${days.length}, minmax(0, 1fr))` }}
          >
            {days.map((day) => {
              const column = columns[day.index];
              const wd = day.date.getDay();
              const isToday = day.index === todayIndex;
              const counts = hidden[day.index];
              return (
                <DayColumn
                  key={day.text}
                  day={day}
                  column={column}
                  before={counts?.before ?? 0}
                  after={counts?.after ?? 0}
                  tint={
                    isToday
                      ? "var(--c-glass-soft)"
                      : wd === 0 || wd === 6
                        ? "color-mix(in srgb, var(--c-glass-soft) 50%, transparent)"
                        : "transparent"
                  }
                  startHour={startHour}
                  columnWidth={columnWidth}
                  schedules={schedules}
                  tagColors={tagColors}
                  timeFormat={timeFormat}
                  selected={selected}
                  nowMs={nowMs}
                  lineTop={isToday ? lineTop : null}
                  drag={dragView && column?.segments.some((seg) => seg.occ.key === dragView.key) ? dragView : null}
                  create={create && create.day === day.index ? create : null}
                  partial={partial && column !== settledColumns[day.index] ? partial : null}
                  onPressColumn={pointer.pressColumn}
                  onPressBlock={pointer.pressBlock}
                  onOpen={onOpen}
                  onDoubleClickDay={onDoubleClick}
                />
              );
            })}
          </div>
        </div>
        <BlockTip shown={tip.shown} timeFormat={timeFormat} />
      </div>
    </OccurrenceMenuArea>
  );
}

/** What the dragged occurrence's blocks show: shifted by the snapped travel, with the drop's range. */
function blockDragView(
  move: MoveState | null,
  days: readonly ShownDay[],
  columnWidth: number,
): { key: string; view: BlockDragView } | null {
  if (!move || !move.moved) return null;
  const target = Math.min(days.length - 1, Math.max(0, move.pressed + move.dDay));
  const range = applyDrag(move.occ, move.mode, dayDeltaOf(days, move.pressed, move.dDay), move.dMin);
  const px = (move.dMin / 60) * HOUR_PX;
  return {
    key: move.occ.key,
    view: {
      dx: move.mode === "move" ? (target - move.pressed) * columnWidth : 0,
      dy: move.mode === "move" ? px : 0,
      dh: move.mode === "resize" ? px : 0,
      start: range.start,
      end: range.end,
    },
  };
}
