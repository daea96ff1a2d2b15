// What one segment of a timed occurrence shows in its day column: the block's class list,
// the style its classes cannot give, its label and its content. The column makes and updates
// the blocks' elements from these (see blockShells.ts).
import { formatTimeRange } from "../../model/dates";
import { isRecurring } from "../../model/recurrence";
import { inkWithTag, type Dimming } from "../../ui/colors";
import { ruleClass } from "../../ui/ruleClass";
import { isDone, sameOccurrence } from "../period/occurrenceState";
import { slotClass, slotPlace } from "./slotPlace";
import { blockGeometry, blockSize } from "./weekDrag";
import type { Segment, Slot } from "./weekLayout";

const NARROW_PX = 84;
/** The line height of a block's 12 px text (leading-tight). */
const LINE_PX = 15;
/** The height of a tall block's time or place line (10.5 px text, leading-tight) with the gap above it. */
const SMALL_LINE_PX = 13.125 + 2;
/** A tall block's padding above and below its lines (py-1). */
const TALL_PAD_PX = 8;
/** The narrowest block whose title is its own text: its padding and an ellipsis. */
const BARE_MIN_PX = 30;

// Any word of these scripts and digits, no break inside it: a title of one or two of them
// wraps into two lines at most, which the block shows without a clamp.
const TWO_WORDS =
  /^[\p{Script=Latin}\p{Script=Cyrillic}\p{Script=Greek}\p{Nd}]+(?: [\p{Script=Latin}\p{Script=Cyrillic}\p{Script=Greek}\p{Nd}]+)?$/u;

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

export interface BlockInput {
  readonly seg: Segment;
  readonly slot: Slot;
  readonly columnWidth: number;
  readonly color: string;
  readonly tagColor: string | undefined;
  readonly timeFormat: string;
  readonly selected: boolean;
  readonly ended: boolean;
  readonly drag: BlockDragView | null;
}

/** The content of a block that shows more than its title as its own text. */
export interface BlockParts {
  readonly tall: boolean;
  /** Title lines that fit beside the block's other lines: 2 at most, else one cut with an ellipsis. */
  readonly titleLines: 1 | 2;
  readonly title: string;
  /** The title as a plain text beside the dot, not in a span of its own. */
  readonly bareTitle: boolean;
  readonly done: boolean;
  readonly repeat: boolean;
  readonly range: string | null;
  readonly location: string | null;
  readonly muted: string;
  /** The tag dot's fill and ring, when the event has a tag colour. */
  readonly dot: { readonly fill: string | undefined; readonly ring: string } | null;
}

export interface BlockView {
  readonly key: string;
  readonly label: string;
  readonly pressed: boolean;
  readonly className: string;
  /** Inline style properties, by their names in CSSStyleDeclaration. */
  readonly style: Readonly<Record<string, string>>;
  /** The block's own text when it shows its title alone, else null and `parts` is set. */
  readonly text: string | null;
  readonly parts: BlockParts | null;
}

const px = (n: number) => `${n}px`;

export function blockView(input: BlockInput): BlockView {
  const { seg, slot, columnWidth, color, tagColor, timeFormat, selected, ended, drag } = input;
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
  const shadows = [selected ? ink.ring : "", drag ? "0 12px 28px -8px rgb(0 0 0 / 0.55)" : ""]
    .filter(Boolean)
    .join(", ");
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
    ? "clip-line"
    : alone
      ? "overflow-clip py-1"
      : `flex overflow-clip ${size === "tall" ? "flex-col gap-0.5 py-1" : size === "short" ? "items-center gap-1.5 py-1" : "items-center gap-1.5"}`;
  const place = slotClass(slot);
  const inline = place === null ? slotPlace(slot) : null;
  // A one-line title sits in the middle of a short block, where a centred line would.
  const paddingTop = oneLine ? (height - LINE_PX) / 2 : undefined;
  // While dragged, the place changes with every step: inline then, not a class per step.
  const topClass = drag ? null : ruleClass(`top:${geo.top}px`);
  const heightClass = drag
    ? null
    : ruleClass(paddingTop === undefined ? `height:${height}px` : `height:${height}px;padding-top:${paddingTop}px`);
  const inkClass = ruleClass(`background-color:${ink.fill};color:${ink.text}`);
  // Only what the classes cannot give.
  const style: Record<string, string> = {};
  if (topClass === null) style.top = px(geo.top + (drag?.dy ?? 0));
  if (heightClass === null) {
    style.height = px(height);
    if (paddingTop !== undefined) style.paddingTop = px(paddingTop);
  }
  if (inline) Object.assign(style, inline);
  if (drag) style.transform = `translateX(${drag.dx}px)`;
  if (inkClass === null) Object.assign(style, { backgroundColor: ink.fill, color: ink.text });
  if (shadows) style.boxShadow = shadows;
  if (ink.filter) style.filter = ink.filter;
  const className = `week-block absolute cursor-default touch-none select-none rounded-[8px] text-[12px] leading-tight outline-offset-1 ${
    inset ? "week-block-inset pl-1.5" : "px-1.5"
  } ${flow} ${drag ? "z-20 opacity-80" : "z-10"} ${dim && !ink.filter ? "dimmed-80" : ""} ${place ?? ""} ${topClass ?? ""} ${heightClass ?? ""} ${inkClass ?? ""}`;
  // A title alone is the block's text itself.
  const own = (bare || inset) && !tagColor;
  return {
    key: occ.key,
    label: `${occ.event.title}, ${range}`,
    pressed: selected,
    className,
    style,
    text: own ? occ.event.title : null,
    parts: own
      ? null
      : {
          tall: size === "tall",
          titleLines: size === "tall" && fitsTwoTitleLines(height, showTime, showLocation) ? 2 : 1,
          title: occ.event.title,
          bareTitle: bare || inset,
          done,
          repeat,
          range: showTime ? range : null,
          location: showLocation ? location : null,
          muted: ink.muted,
          dot: tagColor ? { fill: tag, ring: ink.ring } : null,
        },
  };
}

/** A second title line the block would cut through is not drawn at all. */
function fitsTwoTitleLines(height: number, time: boolean, place: boolean): boolean {
  const others = (time ? SMALL_LINE_PX : 0) + (place ? SMALL_LINE_PX : 0);
  return height - TALL_PAD_PX - others >= 2 * LINE_PX;
}

/** A block's view is worked out again only when what it shows may differ. */
export function sameBlockInput(a: BlockInput, b: BlockInput): boolean {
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
    a.drag === b.drag
  );
}
