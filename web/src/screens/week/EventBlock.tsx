import { Check, Repeat } from "lucide-react";
import { memo, type CSSProperties, type PointerEvent as ReactPointerEvent } from "react";
import { formatTimeRange } from "../../model/dates";
import type { Occurrence } from "../../model/records";
import { isRecurring } from "../../model/recurrence";
import { inkWithTag, type Dimming } from "../../ui/colors";
import { isDone, sameOccurrence } from "../period/occurrenceState";
import { blockGeometry, blockSize, type DragMode } from "./weekDrag";
import { ruleClass } from "../../ui/ruleClass";
import { slotClass, slotPlace } from "./slotPlace";
import type { Segment, Slot } from "./weekLayout";

const NARROW_PX = 84;
/** The line height of a block's 12 px text (leading-tight). */
const LINE_PX = 15;
/** The narrowest block whose title is its own text: its padding and an ellipsis. */
const BARE_MIN_PX = 30;
/** The strip at a block's bottom that resizes it. */
const RESIZE_PX = 8;

// Any word of these scripts and digits, no break inside it: a title of one or two of them
// wraps into two lines at most, which the block shows without a clamp.
const TWO_WORDS = /^[\p{Script=Latin}\p{Script=Cyrillic}\p{Script=Greek}\p{Nd}]+(?: [\p{Script=Latin}\p{Script=Cyrillic}\p{Script=Greek}\p{Nd}]+)?$/u;

/** True when the pointer is on the resize strip at the block's bottom, across its whole width. */
function onResizeEdge(e: ReactPointerEvent<HTMLElement>): boolean {
  const box = e.currentTarget.getBoundingClientRect();
  return box.height > 0 && e.clientY >= box.bottom - RESIZE_PX;
}

/**
 * The resize cursor over the strip, decided by the test a press makes: a pseudo-element strip
 * would be clipped at the padding box and miss the transparent border some blocks have.
 */
function showResizeCursor(e: ReactPointerEvent<HTMLElement>): void {
  if (e.buttons !== 0) return;
  const cursor = onResizeEdge(e) ? "ns-resize" : "";
  if (e.currentTarget.style.cursor !== cursor) e.currentTarget.style.cursor = cursor;
}

/** How a block of an occurrence that has ended is drawn. */
const ENDED: Dimming = { saturation: 0.3, brightness: 0.8 };

/** How a block of the dragged occurrence is drawn while the pointer moves. */
export interface BlockDragView {
  readonly dx: number;
  readonly dy: number;
  /** Extra height of a resize. */
  readonly dh: number;
  /** The range the drop would give. */
  readonly start: Date;
  readonly end: Date;
}

export interface EventBlockProps {
  seg: Segment;
  slot: Slot;
  columnWidth: number;
  color: string;
  tagColor: string | undefined;
  timeFormat: string;
  selected: boolean;
  ended: boolean;
  drag: BlockDragView | null;
  onPress(e: ReactPointerEvent<HTMLElement>, seg: Segment, mode: DragMode): void;
  onOpen(occ: Occurrence): void;
}

/**
 * One segment of a timed occurrence in a day column. Its tooltip and right-click
 * menu belong to the grid, which shows one of each for the block under the pointer.
 */
export const EventBlock = memo(function EventBlock(props: EventBlockProps) {
  const { seg, slot, columnWidth, color, tagColor, timeFormat, selected, ended, drag, onPress, onOpen } = props;
  const { occ } = seg;
  const geo = blockGeometry(seg.startMin, seg.endMin);
  const height = drag ? Math.max(16, geo.height + drag.dh) : geo.height;
  const narrow = (columnWidth * slot.span) / slot.cols < NARROW_PX;
  const size = drag ? blockSize(height) : geo.size;
  // An ended block is drawn in dimmed colours rather than through a filter, which would
  // cost each such block a layer of its own to paint.
  const dim = ended && !drag ? ENDED : undefined;
  const { ink, tag } = inkWithTag(color, tagColor, dim);
  const range = formatTimeRange(drag ? drag.start : occ.start, drag ? drag.end : occ.end, timeFormat);
  const showTime = !narrow && height >= 22;
  const location = occ.event.location;
  const done = isDone(occ);
  const repeat = isRecurring(occ.event) && !narrow;
  const shadows = [selected ? ink.ring : "", drag ? "0 12px 28px -8px rgb(0 0 0 / 0.55)" : ""].filter(Boolean).join(", ");
  const showLocation = size === "tall" && height > 76 && location !== "";
  // A block that shows its title alone has it as its own text: an element less in each of
  // the week's blocks, clipped by the block itself. A wide one-line block keeps its right
  // padding (its ellipsis always fits). A narrow one, or a tall one whose title wraps into
  // two lines at most, clips its text where its padding begins, as a title span would: that
  // padding is a transparent border, outside the block's clip (see .week-block-inset).
  // A tall title that may wrap further keeps its clamped span (a block clamping its own lines
  // would still show the lines past the second in its height), and so does a block with a tag
  // dot, which sits in that padding.
  const width = (columnWidth * slot.span) / slot.cols - 3;
  const titleOnly = !done && !repeat && !showTime && !showLocation;
  const bare = titleOnly && size !== "tall" && width >= BARE_MIN_PX;
  const inset = titleOnly && !bare && !tagColor && (size !== "tall" || TWO_WORDS.test(occ.event.title));
  const oneLine = (bare || inset) && size !== "tall";
  // A tall block with its title alone lays out as a plain box: no flex line for one child.
  const alone = size === "tall" && titleOnly;
  const flow = oneLine
    ? "truncate"
    : alone
      ? "overflow-hidden py-1"
      : `flex overflow-hidden ${size === "tall" ? "flex-col gap-0.5 py-1" : size === "short" ? "items-center gap-1.5 py-1" : "items-center gap-1.5"}`;
  const place = slotClass(slot);
  const inline = place === null ? slotPlace(slot) : null;
  // A one-line title sits in the middle of a short block, where a centred line would.
  const paddingTop = oneLine ? (height - LINE_PX) / 2 : undefined;
  // While dragged, the place changes with every step: inline then, not a class per step.
  const topClass = drag ? null : ruleClass(`top:${geo.top}px`);
  const heightClass = drag ? null : ruleClass(paddingTop === undefined ? `height:${height}px` : `height:${height}px;padding-top:${paddingTop}px`);
  const inkClass = ruleClass(`background-color:${ink.fill};color:${ink.text}`);
  // Only what the classes cannot give: React writes every key it is handed, an unset one too.
  let style: CSSProperties | undefined;
  if (topClass === null) (style ??= {}).top = geo.top + (drag?.dy ?? 0);
  if (heightClass === null) Object.assign((style ??= {}), paddingTop === undefined ? { height } : { height, paddingTop });
  if (inline) Object.assign((style ??= {}), inline);
  if (drag) (style ??= {}).transform = `translateX(${drag.dx}px)`;
  if (inkClass === null) Object.assign((style ??= {}), { backgroundColor: ink.fill, color: ink.text });
  if (shadows) (style ??= {}).boxShadow = shadows;
  if (ink.filter) (style ??= {}).filter = ink.filter;
  const titleText = <span className={size === "tall" ? "line-clamp-2" : "truncate"}>{occ.event.title}</span>;
  const title =
    done || repeat ? (
      <span className={`flex min-w-0 items-center gap-1 ${size === "tall" ? "" : "truncate"}`}>
        {done && <Check size={11} strokeWidth={3} className="shrink-0" aria-hidden="true" />}
        {titleText}
        {repeat && <Repeat size={10} className="shrink-0 opacity-80" aria-hidden="true" />}
      </span>
    ) : (
      titleText
    );
  const time = showTime && (
    <span className="truncate font-mono text-[10.5px]" style={{ color: ink.muted }}>
      {range}
    </span>
  );
  const dot = tagColor && (
    <span className="absolute right-1 top-1 size-1.5 rounded-full" style={{ backgroundColor: tag, boxShadow: ink.ring }} aria-hidden="true" />
  );
  // A title alone is the block's text itself: React then makes no text node of its own for it.
  const content =
    (bare || inset) && !dot ? (
      occ.event.title
    ) : (
      <>
        {bare || inset ? occ.event.title : title}
        {time}
        {showLocation && (
          <span className="truncate text-[10.5px]" style={{ color: ink.muted }}>
            {location}
          </span>
        )}
        {dot}
      </>
    );
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={`${occ.event.title}, ${range}`}
      aria-pressed={selected}
      data-occurrence={occ.key}
      className={`week-block absolute cursor-default touch-none select-none rounded-[8px] text-[12px] leading-tight outline-offset-1 ${
        inset ? "week-block-inset pl-1.5" : "px-1.5"
      } ${flow} ${drag ? "z-20 opacity-80" : "z-10"} ${dim && !ink.filter ? "dimmed-80" : ""} ${place ?? ""} ${topClass ?? ""} ${heightClass ?? ""} ${
        inkClass ?? ""
      }`}
      style={style}
      onPointerDown={(e) => onPress(e, seg, onResizeEdge(e) ? "resize" : "move")}
      onPointerMove={showResizeCursor}
      onDoubleClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        if (e.key === "Enter") onOpen(occ);
      }}
    >
      {content}
    </div>
  );
}, sameBlock);

/** A block re-renders only when what it shows differs. */
function sameBlock(a: EventBlockProps, b: EventBlockProps): boolean {
  return (
    sameOccurrence(a.seg.occ, b.seg.occ) &&
    a.seg.startMin === b.seg.startMin &&
    a.seg.endMin === b.seg.endMin &&
    a.seg.day === b.seg.day &&
    a.slot.col === b.slot.col &&
    a.slot.span === b.slot.span &&
    a.slot.cols === b.slot.cols &&
    a.columnWidth === b.columnWidth &&
    a.color === b.color &&
    a.tagColor === b.tagColor &&
    a.timeFormat === b.timeFormat &&
    a.selected === b.selected &&
    a.ended === b.ended &&
    a.drag === b.drag &&
    a.onPress === b.onPress &&
    a.onOpen === b.onOpen
  );
}
