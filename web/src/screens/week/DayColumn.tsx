import {
  memo,
  useLayoutEffect,
  useRef,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent as ReactPointerEvent,
} from "react";
import type { Occurrence, Schedule } from "../../model/records";
import { firstTagColor } from "../../ui/colors";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import { CreatePreview } from "./CreatePreview";
import {
  applyView,
  blockOf,
  newShell,
  onResizeEdge,
  placeShells,
  showResizeCursor,
  type BlockShell,
} from "./blockShells";
import { blockView, sameBlockInput, type BlockDragView, type BlockInput, type BlockView } from "./blockView";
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
  const {
    day,
    column,
    before,
    after,
    tint,
    startHour,
    columnWidth,
    schedules,
    tagColors,
    timeFormat,
    selected,
    nowMs,
    lineTop,
    drag,
    create,
    partial,
  } = props;
  // The blocks this column shows, by segment id, as last committed: kept in a pass that draws
  // the part in view first, and their views kept while what they show is the same.
  const shown = useRef<ReadonlyMap<string, Shown>>(new Map());
  const layer = useRef<HTMLDivElement>(null);
  const next = new Map<string, Shown>();
  for (const seg of column?.segments ?? []) {
    const id = segmentId(seg);
    const slot = column?.slots.get(id);
    if (!slot) continue;
    const old = shown.current.get(id);
    if (partial && !old && !inWindow(seg, partial)) continue;
    const input: BlockInput = {
      seg,
      slot,
      columnWidth,
      color: schedules.get(seg.occ.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR,
      tagColor: firstTagColor(seg.occ.event.tags, tagColors),
      timeFormat,
      selected: selected.has(seg.occ.key),
      ended: seg.occ.end.getTime() <= nowMs,
      drag: drag && drag.key === seg.occ.key ? drag.view : null,
    };
    const view = old && sameBlockInput(old.input, input) ? old.view : blockView(input);
    next.set(id, { seg, input, view, shell: old?.shell ?? null });
  }
  useLayoutEffect(() => {
    const was = shown.current;
    const gone = [...was].filter(([id, e]) => e.shell && next.get(id)?.shell !== e.shell).map(([, e]) => e.shell!);
    const shells = [...next.values()].map((e) => {
      e.shell ??= newShell();
      applyView(e.shell, e.view);
      return e.shell;
    });
    if (layer.current) placeShells(layer.current, shells, gone);
    shown.current = next;
  });
  const blockAt = (target: EventTarget | null) => {
    const el = blockOf(target, layer.current);
    for (const e of el ? shown.current.values() : []) if (e.shell?.el === el) return { el, seg: e.seg };
    return null;
  };
  const onPointerDown = (e: ReactPointerEvent<HTMLElement>) => {
    const hit = blockAt(e.target);
    if (hit) props.onPressBlock(e, hit.seg, onResizeEdge(hit.el, e.clientY) ? "resize" : "move");
    else props.onPressColumn(e, day.index);
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLElement>) => {
    if (e.buttons !== 0) return;
    const hit = blockAt(e.target);
    if (hit) showResizeCursor(hit.el, e.clientY);
  };
  const onDoubleClick = (e: MouseEvent<HTMLElement>) => {
    // A double-click on a block does nothing.
    if (blockAt(e.target)) e.stopPropagation();
    else props.onDoubleClickDay(e, day);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLElement>) => {
    const hit = e.key === "Enter" ? blockAt(e.target) : null;
    if (hit) props.onOpen(hit.seg.occ);
  };
  return (
    <div
      data-day-column={day.text}
      className="relative border-l border-line"
      style={{ backgroundImage: gridLines, backgroundColor: tint, touchAction: "none" }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onDoubleClick={onDoubleClick}
      onKeyDown={onKeyDown}
    >
      <div ref={layer} className="contents" />
      <HiddenHoursCounter counts={sameCounts(before, after)} day={day.date} />
      {create && (
        <CreatePreview day={day.date} from={create.from} to={create.to} startHour={startHour} timeFormat={timeFormat} />
      )}
      {lineTop !== null && (
        <div className="pointer-events-none absolute inset-x-0 z-30" style={{ top: lineTop }} data-now-line>
          <div className="h-0.5 bg-now shadow-[0_0_8px_rgb(229_72_77/0.6)]" />
          <div className="absolute -left-[5px] -top-1 size-2.5 rounded-full bg-now" />
        </div>
      )}
    </div>
  );
});

/** A block the column shows: its segment, what its view was worked out from, the view and its element (made at the commit). */
interface Shown {
  readonly seg: Segment;
  readonly input: BlockInput;
  readonly view: BlockView;
  shell: BlockShell | null;
}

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
