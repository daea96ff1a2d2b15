import { Check } from "lucide-react";
import { memo, type CSSProperties, type PointerEvent as ReactPointerEvent } from "react";
import { formatTime } from "../../model/dates";
import type { Occurrence } from "../../model/records";
import { inkWithTag, type Dimming, type Ink } from "../../ui/colors";
import { ruleClass } from "../../ui/ruleClass";
import { isDone } from "../period/occurrenceState";

export interface MonthChipProps {
  occ: Occurrence;
  color: string;
  tagColor: string | undefined;
  timeFormat: string;
  /** Outside the month, or over: drawn desaturated. */
  muted: boolean;
  /** Its occurrence is being dragged. */
  dragging: boolean;
  onPress(e: ReactPointerEvent<HTMLElement>, occ: Occurrence): void;
  onOpen(occ: Occurrence): void;
}

/**
 * One occurrence in a month cell; its clicks never reach the cell. Its
 * right-click menu belongs to the grid, which has one for all chips.
 */
/** How a chip outside the month, or over, is drawn. */
const MUTED: Dimming = { saturation: 0.3, brightness: 0.85 };

export const MonthChip = memo(function MonthChip({
  occ,
  color,
  tagColor,
  timeFormat,
  muted,
  dragging,
  onPress,
  onOpen,
}: MonthChipProps) {
  // Dimmed colours rather than a filter, which would cost each chip a layer of its own to paint.
  const dim = muted ? MUTED : undefined;
  const { ink, tag } = inkWithTag(color, tagColor, dim);
  // The colours as a class: a month of chips sets one class list each, not two colours.
  const inkClass = ruleClass(`background-color:${ink.fill};color:${ink.text}`);
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={occ.event.title}
      data-occurrence={occ.key}
      className={`flex h-[19px] w-full min-w-0 cursor-default touch-none select-none items-center gap-1 rounded-[5px] px-1.5 text-[11px] leading-none ${
        dim && !ink.filter ? "dimmed-85" : ""
      } ${inkClass ?? ""}`}
      style={inlineStyle(ink, inkClass, dragging)}
      onPointerDown={(e) => onPress(e, occ)}
      onClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        if (e.key !== "Enter") return;
        e.stopPropagation();
        onOpen(occ);
      }}
    >
      {!occ.event.allDay && (
        <span className="shrink-0 font-mono text-current/80">{formatTime(occ.start, timeFormat)}</span>
      )}
      {isDone(occ) && <Check size={10} strokeWidth={3} className="shrink-0" aria-hidden="true" />}
      <span className="min-w-0 flex-1 truncate">{occ.event.title}</span>
      {tagColor && (
        <span
          className="size-1.5 shrink-0 rounded-full"
          style={{ backgroundColor: tag, boxShadow: ink.ring }}
          aria-hidden="true"
        />
      )}
    </div>
  );
});

/**
 * What the chip must set inline, or nothing: a month of chips with every
 * value unset would still write each property on each new element.
 */
function inlineStyle(ink: Ink, inkClass: string | null, dragging: boolean): CSSProperties | undefined {
  if (inkClass !== null && !dragging && ink.filter === undefined) return undefined;
  return {
    backgroundColor: inkClass === null ? ink.fill : undefined,
    color: inkClass === null ? ink.text : undefined,
    opacity: dragging ? 0.4 : undefined,
    filter: ink.filter,
  };
}
