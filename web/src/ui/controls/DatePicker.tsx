import { addDays, addMonths, format, isSameDay, isSameMonth, startOfDay, startOfMonth } from "date-fns";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { dateLocale, uiText } from "../../i18n/language";
import { upperFirst } from "../../i18n/format";
import { joinClassNames } from "../classNames";
import { calendarDays, isBeforeDay, movedFocus, weekStartOf } from "./controlText";

export interface DatePickerProps {
  selected?: Date | null;
  onSelect(day: Date): void;
  min?: Date | null;
  /** 1 Monday, 0 Sunday. */
  weekStart: number;
}

const navButton =
  "inline-flex size-7 items-center justify-center rounded-full text-muted transition-colors duration-150 hover:bg-hover hover:text-fg";
const footButton =
  "h-7 flex-1 rounded-full border border-glass text-[12px] text-fg transition-colors duration-150 hover:bg-hover disabled:pointer-events-none disabled:opacity-40";

function validDay(day: Date | null | undefined): Date | null {
  return day && !Number.isNaN(day.getTime()) ? startOfDay(day) : null;
}

/** A month calendar with keyboard navigation; only the focused day is reachable by Tab. */
export function DatePicker({ selected, onSelect, min, weekStart }: DatePickerProps) {
  const firstDay = weekStartOf(weekStart);
  const chosen = validDay(selected);
  const today = startOfDay(new Date());
  const [month, setMonth] = useState(() => startOfMonth(chosen ?? today));
  const [focusDay, setFocusDay] = useState(() => chosen ?? today);
  const grid = useRef<HTMLDivElement>(null);
  const moved = useRef(false);

  useEffect(() => {
    if (!moved.current) return;
    moved.current = false;
    grid.current?.querySelector<HTMLButtonElement>('[tabindex="0"]')?.focus({ preventScroll: true });
  }, [focusDay]);

  const days = calendarDays(month, firstDay);
  // The focused day moves with the shown month (the same day number, or the
  // month's last day), so the grid always holds the one day Tab reaches.
  const showMonth = (step: number) => {
    setMonth(addMonths(month, step));
    setFocusDay(addMonths(focusDay, step));
  };
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const next = movedFocus(focusDay, e.key);
    if (next) {
      e.preventDefault();
      moved.current = true;
      setFocusDay(next);
      if (!isSameMonth(next, month)) setMonth(startOfMonth(next));
    }
  };
  const pick = (day: Date) => {
    if (!isBeforeDay(day, min)) onSelect(day);
  };

  return (
    <div className="w-[268px] select-none">
      <div className="mb-2 flex items-center justify-between">
        <button type="button" aria-label={uiText.period.prev} className={navButton} onClick={() => showMonth(-1)}>
          <ChevronLeft size={16} />
        </button>
        <span className="text-[13px] font-medium" aria-live="polite">
          {upperFirst(format(month, "LLLL yyyy", { locale: dateLocale }))}
        </span>
        <button type="button" aria-label={uiText.period.next} className={navButton} onClick={() => showMonth(1)}>
          <ChevronRight size={16} />
        </button>
      </div>
      <div className="grid grid-cols-7 text-center text-[11px]" aria-hidden="true">
        {days.slice(0, 7).map((d) => (
          <span
            key={d.getDay()}
            className={joinClassNames("py-1", d.getDay() === 0 || d.getDay() === 6 ? "text-subtle" : "text-muted")}
          >
            {format(d, "EEEEEE", { locale: dateLocale })}
          </span>
        ))}
      </div>
      <div ref={grid} role="grid" className="grid grid-cols-7 gap-0.5" onKeyDown={onKeyDown}>
        {days.map((d) => {
          const isSelected = chosen !== null && isSameDay(d, chosen);
          const isToday = isSameDay(d, today);
          const disabled = isBeforeDay(d, min);
          return (
            <button
              key={d.getTime()}
              type="button"
              role="gridcell"
              aria-selected={isSelected}
              aria-label={format(d, "d MMMM yyyy", { locale: dateLocale })}
              data-day={format(d, "yyyy-MM-dd")}
              tabIndex={isSameDay(d, focusDay) ? 0 : -1}
              disabled={disabled}
              onClick={() => pick(d)}
              onKeyDown={(e) => {
                if (e.key === "Enter" || e.key === " ") {
                  e.preventDefault();
                  pick(d);
                }
              }}
              className={joinClassNames(
                "h-8 rounded-full text-[13px] tabular-nums transition-colors duration-150 disabled:opacity-25",
                isSelected
                  ? "bg-lavender text-ink"
                  : joinClassNames(
                      "hover:bg-hover",
                      !isSameMonth(d, month) ? "text-subtle" : "text-fg",
                      isToday && "text-lavender-fg ring-1 ring-inset ring-lavender/60",
                    ),
              )}
            >
              {d.getDate()}
            </button>
          );
        })}
      </div>
      <div className="mt-2 flex gap-2">
        <button type="button" className={footButton} disabled={isBeforeDay(today, min)} onClick={() => pick(today)}>
          {uiText.period.today}
        </button>
        <button type="button" className={footButton} onClick={() => onSelect(addDays(today, 1))}>
          {uiText.picker.tomorrow}
        </button>
      </div>
    </div>
  );
}
