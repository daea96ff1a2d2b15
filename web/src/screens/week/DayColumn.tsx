import { memo, useLayoutEffect, useRef, type MouseEvent, type PointerEvent as ReactPointerEvent } from "react";
import type { Occurrence, Schedule } from "../../model/records";
import { firstTagColor } from "../../ui/colors";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import { CreatePreview } from "./CreatePreview";
import { EventBlock, type BlockDragView } from "./EventBlock";
import { HiddenHoursCounter } from "./HiddenHoursCounter";
import { blockGeometry, type DragMode } from "./weekDrag";
import { HOUR_PX, segmentId, type HiddenCounts, type Segment, type ShownDay, type Slot } from "./weekLayout";

/** The part of the grid the scroller shows, in px from the grid's top. */
export interface GridWindow {
  readonly top: number;
  readonly height: number;
}

/** A shown day's clipped segments and their side-by-side layout. */
export interface DayColumnData {
  readonly segments: readonly Segment[];
  readonly slots: ReadonlyMap<string, Slot>;
}

export interface DayColumnProps {
  day: ShownDay;
  column: DayColumnData | undefined;
  /** Before and after the visible hours. */
  before: number;
  after: number;
  /** Weekend or today tint, or "transparent". */
  tint: string;
  startHour: number;
  columnWidth: number;
  schedules: ReadonlyMap<string, Schedule>;
  tagColors: Readonly<Record<string, string>>;
  timeFormat: string;
  selected: ReadonlySet<string>;
  nowMs: number;
  /** The now line's top on today's column, else null. */
  lineTop: number | null;
  /** The dragged occurrence's view when one of its blocks is in this column. */
  drag: { key: string; view: BlockDragView } | null;
  /** The range being drawn to create an event in this column. */
  create: { from: number; to: number } | null;
  /** Set while this column's new blocks are drawn in two passes: the part in view comes first. */
  partial: GridWindow | null;
  onPressColumn(e: ReactPointerEvent<HTMLElement>, day: number): void;
  onPressBlock(e: ReactPointerEvent<HTMLElement>, seg: Segment, mode: DragMode): void;
  onOpen(occ: Occurrence): void;
  onDoubleClickDay(e: MouseEvent<HTMLElement>, day: ShownDay): void;
}

const IN_VIEW_MARGIN_PX = HOUR_PX / 4;

const gridLines = `repeating-linear-gradient(to bottom, transparent 0, transparent ${HOUR_PX - 1}px, var(--c-line) ${HOUR_PX - 1}px, var(--c-line) ${HOUR_PX}px)`;

/**
 * One day of the time grid with its blocks. A day whose blocks and state
 * are the same as before is not drawn again: a change to one event, or a
 * drag step, redraws the columns it touches only.
 */
export const DayColumn = memo(function DayColumn(props: DayColumnProps) {
  const { day, column, before, after, tint, startHour, columnWidth, schedules, tagColors, timeFormat, selected, nowMs, lineTop, drag, create, partial } =
    props;
  // The blocks this column has drawn: kept in a pass that draws the part in view first.
  const drawn = useRef<ReadonlySet<string>>(new Set());
  const drawnNow = new Set<string>();
  useLayoutEffect(() => {
    drawn.current = drawnNow;
  });
  return (
    <div
      data-day-column={day.text}
      className="relative border-l border-line"
      style={{ backgroundImage: gridLines, backgroundColor: tint, touchAction: "none" }}
      onPointerDown={(e) => props.onPressColumn(e, day.index)}
      onDoubleClick={(e) => props.onDoubleClickDay(e, day)}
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
            ended={seg.occ.end.getTime() <= nowMs}
            drag={drag && drag.key === seg.occ.key ? drag.view : null}
            onPress={props.onPressBlock}
            onOpen={props.onOpen}
          />
        );
      })}
      <HiddenHoursCounter counts={sameCounts(before, after)} day={day.date} />
      {create && <CreatePreview day={day.date} from={create.from} to={create.to} startHour={startHour} timeFormat={timeFormat} />}
      {lineTop !== null && (
        <div className="pointer-events-none absolute inset-x-0 z-30" style={{ top: lineTop }} data-now-line>
          <div className="h-0.5 bg-now shadow-[0_0_8px_rgb(229_72_77/0.6)]" />
          <div className="absolute -left-[5px] -top-1 size-2.5 rounded-full bg-now" />
        </div>
      )}
    </div>
  );
});

// One counts object per pair, so the memoised counter is not drawn again for equal counts.
const counts = new Map<string, HiddenCounts>();

function sameCounts(before: number, after: number): HiddenCounts {
  const key = `${before}/${after}`;
  let c = counts.get(key);
  if (!c) {
    if (counts.size > 256) counts.clear();
    c = { before, after };
    counts.set(key, c);
  }
  return c;
}

/**
 * True when the segment's block lies in the window or within a quarter of an hour of it:
 * the rest follows a frame later, so a wider margin would only add blocks to the first frame.
 */
function inWindow(seg: Segment, w: GridWindow): boolean {
  const { top, height } = blockGeometry(seg.startMin, seg.endMin);
  return top + height >= w.top - IN_VIEW_MARGIN_PX && top <= w.top + w.height + IN_VIEW_MARGIN_PX;
}
