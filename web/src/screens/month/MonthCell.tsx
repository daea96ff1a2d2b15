import { memo, type PointerEvent as ReactPointerEvent } from "react";
import { uiText } from "../../i18n/language";
import type { Occurrence, Schedule } from "../../model/records";
import { firstTagColor } from "../../ui/colors";
import { uiStore } from "../../ui/uiStore";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import { MonthChip } from "./MonthChip";
import { cellChips } from "./monthModel";

export interface MonthCellProps {
  day: Date;
  text: string;
  list: readonly Occurrence[] | undefined;
  /** Position in the grid, for the separating lines. */
  index: number;
  outside: boolean;
  today: boolean;
  over: boolean;
  draggingKey: string | null;
  nowMs: number;
  schedules: ReadonlyMap<string, Schedule>;
  tagColors: Readonly<Record<string, string>>;
  timeFormat: string;
  onPress(e: ReactPointerEvent<HTMLElement>, occ: Occurrence): void;
  onOpen(occ: Occurrence): void;
}

const EMPTY: readonly Occurrence[] = [];

/**
 * A day of the month grid. It holds the chips' own controls, so it is not a
 * <button> itself: a focusable element with the button role and key handling.
 */
export const MonthCell = memo(function MonthCell(props: MonthCellProps) {
  const {
    day,
    text,
    list = EMPTY,
    index,
    outside,
    today,
    over,
    draggingKey,
    nowMs,
    schedules,
    tagColors,
    timeFormat,
    onPress,
    onOpen,
  } = props;
  const { chips, more } = cellChips(list);
  const open = () => uiStore.getState().go("today", day);
  const lines = `${index % 7 === 0 ? "" : "border-l"} ${index < 7 ? "" : "border-t"}`;
  return (
    <div
      role="button"
      tabIndex={0}
      data-day={text}
      aria-label={text}
      className={`flex min-h-0 min-w-0 cursor-default flex-col gap-0.5 overflow-hidden border-line p-1 outline-offset-[-2px] ${lines} ${
        outside ? "bg-glass-soft" : ""
      } ${over ? "bg-lavender/15 shadow-[inset_0_0_0_1.5px_#c4b5fd]" : ""}`}
      onClick={open}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget || (e.key !== "Enter" && e.key !== " ")) return;
        e.preventDefault();
        open();
      }}
    >
      <span
        className={`mb-0.5 inline-flex size-6 shrink-0 items-center justify-center self-start rounded-full text-[12px] ${
          today ? "bg-lavender font-medium text-ink" : outside ? "text-subtle" : "text-fg"
        }`}
      >
        {day.getDate()}
      </span>
      {chips.map((o) => (
        <MonthChip
          key={o.key}
          occ={o}
          color={schedules.get(o.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR}
          tagColor={firstTagColor(o.event.tags, tagColors)}
          timeFormat={timeFormat}
          muted={outside || o.end.getTime() <= nowMs}
          dragging={draggingKey === o.key}
          onPress={onPress}
          onOpen={onOpen}
        />
      ))}
      {more > 0 && <span className="px-1.5 text-[11px] text-muted">{uiText.month.more(more)}</span>}
    </div>
  );
});
