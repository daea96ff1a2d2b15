import { format } from "date-fns";
import { useCallback, useDeferredValue, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { openNewEvent, openOccurrenceEditor } from "../../flows/eventFlows";
import { dateLocale } from "../../i18n/language";
import type { Occurrence, Schedule } from "../../model/records";
import { firstTagColor } from "../../ui/colors";
import { sameDay } from "../period/periodFunctions";
import { OccurrenceMenuArea } from "../period/OccurrenceContextMenu";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import { BlockTip, useBlockTip } from "./BlockTip";
import { CreatePreview } from "./CreatePreview";
import { EventBlock, type BlockDragView } from "./EventBlock";
import { HiddenHoursCounter } from "./HiddenHoursCounter";
import { useGridPointer, type MoveState } from "./useGridPointer";
import { applyDrag, blockGeometry, createRange, dayDeltaOf, doubleClickMinute, initialScrollTop, nowLineTop } from "./weekDrag";
import { GUTTER_PX, HOUR_PX, segmentId, type HiddenCounts, type Segment, type ShownDay, type Slot } from "./weekLayout";

export interface WeekGridProps {
  days: readonly ShownDay[];
  /** Clipped segments per shown day, with their layout. */
  columns: ReadonlyArray<{ readonly segments: readonly Segment[]; readonly slots: ReadonlyMap<string, Slot> }>;
  hidden: readonly HiddenCounts[];
  startHour: number;
  endHour: number;
  timeFormat: string;
  tagColors: Readonly<Record<string, string>>;
  schedules: ReadonlyMap<string, Schedule>;
  selected: ReadonlySet<string>;
  now: Date;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

function hourLabel(hour: number, timeFormat: string): string {
  return timeFormat === "24" ? `${pad2(hour)}:00` : format(new Date(2000, 0, 1, hour), "h a", { locale: dateLocale });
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
    el.scrollTop = initialScrollTop(days.some((d) => sameDay(d.date, today)), today, startHour);
    readViewport();
  }, [daysKey, startHour, readViewport]);

  // When the week's blocks change, the first pass draws those in view (and
  // those already drawn) and a second, interruptible one all the others: a
  // week of hundreds shows at once, and every block is in the document
  // right after.
  const settledColumns = useDeferredValue(columns);
  const partial = settledColumns === columns ? null : viewport.current;
  const drawn = useRef<ReadonlySet<string>>(new Set());
  const drawnNow = new Set<string>();
  useLayoutEffect(() => {
    drawn.current = drawnNow;
  });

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
  const hours = useMemo(() => Array.from({ length: Math.max(0, endHour - startHour - 1) }, (_, i) => startHour + i + 1), [startHour, endHour]);

  const onDoubleClick = (e: MouseEvent<HTMLElement>, day: ShownDay) => {
    if (e.target !== e.currentTarget) return;
    const offset = e.clientY - e.currentTarget.getBoundingClientRect().top;
    const minute = doubleClickMinute(offset, startHour, endHour);
    openNewEvent(new Date(day.date.getFullYear(), day.date.getMonth(), day.date.getDate(), 0, minute), 60);
  };

  const height = visibleMinutes / 60 * HOUR_PX;
  const gridLines = `repeating-linear-gradient(to bottom, transparent 0, transparent ${HOUR_PX - 1}px, var(--c-line) ${HOUR_PX - 1}px, var(--c-line) ${HOUR_PX}px)`;
  const create = pointer.create && pointer.create.moved ? { ...createRange(pointer.create), day: pointer.create.day } : null;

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
          <div ref={columnsBox} className="relative grid flex-1" style={{ gridTemplateColumns: `repeat(${days.length}, minmax(0, 1fr))` }}>
            {days.map((day) => {
              const column = columns[day.index];
              const wd = day.date.getDay();
              const isToday = day.index === todayIndex;
              const tint = isToday ? "var(--c-glass-soft)" : wd === 0 || wd === 6 ? "color-mix(in srgb, var(--c-glass-soft) 50%, transparent)" : "transparent";
              return (
                <div
                  key={day.text}
                  data-day-column={day.text}
                  className="relative border-l border-line"
                  style={{ backgroundImage: gridLines, backgroundColor: tint, touchAction: "none" }}
                  onPointerDown={(e) => pointer.pressColumn(e, day.index)}
                  onDoubleClick={(e) => onDoubleClick(e, day)}
                >
                  {column?.segments.map((seg) => {
                    const id = segmentId(seg);
                    const slot = column.slots.get(id);
                    if (!slot) return null;
                    if (partial && !drawn.current.has(id) && !inWindow(seg, partial)) return null;
                    drawnNow.add(id);
                    const color = schedules.get(seg.occ.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR;
                    return (
                      <EventBlock
                        key={id}
                        seg={seg}
                        slot={slot}
                        columnWidth={columnWidth}
                        color={color}
                        tagColor={firstTagColor(seg.occ.event.tags, tagColors)}
                        timeFormat={timeFormat}
                        selected={selected.has(seg.occ.key)}
                        ended={seg.occ.end.getTime() <= now.getTime()}
                        drag={dragView && dragView.key === seg.occ.key ? dragView.view : null}
                        onPress={pointer.pressBlock}
                        onOpen={onOpen}
                      />
                    );
                  })}
                  <HiddenHoursCounter counts={hidden[day.index] ?? ZERO} day={day.date} />
                  {create && create.day === day.index && (
                    <CreatePreview day={day.date} from={create.from} to={create.to} startHour={startHour} timeFormat={timeFormat} />
                  )}
                  {isToday && lineTop !== null && (
                    <div className="pointer-events-none absolute inset-x-0 z-30" style={{ top: lineTop }} data-now-line>
                      <div className="h-0.5 bg-now shadow-[0_0_8px_rgb(229_72_77/0.6)]" />
                      <div className="absolute -left-[5px] -top-1 size-2.5 rounded-full bg-now" />
                    </div>
                  )}
                </div>
              );
            })}
          </div>
        </div>
        <BlockTip shown={tip.shown} timeFormat={timeFormat} />
      </div>
    </OccurrenceMenuArea>
  );
}

const ZERO: HiddenCounts = { before: 0, after: 0 };

interface GridWindow {
  readonly top: number;
  readonly height: number;
}

/** True when the segment's block lies in the window or within an hour of it. */
function inWindow(seg: Segment, w: GridWindow): boolean {
  const { top, height } = blockGeometry(seg.startMin, seg.endMin);
  return top + height >= w.top - HOUR_PX && top <= w.top + w.height + HOUR_PX;
}

/** What the dragged occurrence's blocks show: shifted by the snapped travel, with the drop's range. */
function blockDragView(move: MoveState | null, days: readonly ShownDay[], columnWidth: number): { key: string; view: BlockDragView } | null {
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
