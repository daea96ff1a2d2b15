import * as Popover from "@radix-ui/react-popover";
import { format } from "date-fns";
import { CalendarDays, X } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { dateLocale, uiText } from "../../i18n/language";
import { formatDate } from "../../model/dates";
import { joinClassNames } from "../classNames";
import { dayOfText } from "./controlText";
import { DatePicker } from "./DatePicker";
import { popupPanelClass, triggerClass } from "./triggerClass";

export interface DateFieldProps {
  /** "yyyy-MM-dd", or "" for none. */
  value: string;
  onChange(value: string): void;
  min?: string;
  clearable?: boolean;
  placeholder?: ReactNode;
  className?: string;
  /** The trigger's accessible name. */
  label?: string;
  /** The calendar's first day: 1 Monday, 0 Sunday. */
  weekStart: number;
}

/** A date trigger with a calendar popover. A value that names no real day is shown as it is and marked invalid. */
export function DateField({
  value,
  onChange,
  min,
  clearable,
  placeholder,
  className,
  label,
  weekStart,
}: DateFieldProps) {
  const [open, setOpen] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const day = value === "" ? null : dayOfText(value);
  const invalid = value !== "" && day === null;
  const minDay = min ? dayOfText(min) : null;
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <div className={joinClassNames("relative", className)}>
        <Popover.Trigger
          ref={trigger}
          aria-label={label}
          aria-invalid={invalid || undefined}
          className={joinClassNames(triggerClass(open, invalid), clearable && value !== "" && "pr-8")}
        >
          <CalendarDays size={15} className="shrink-0 text-muted" aria-hidden="true" />
          {day ? (
            <span className="truncate">{format(day, "d MMM yyyy, EEEEEE", { locale: dateLocale })}</span>
          ) : invalid ? (
            <span className="truncate text-now">{value}</span>
          ) : (
            <span className="truncate text-subtle">{placeholder ?? uiText.picker.noDate}</span>
          )}
        </Popover.Trigger>
        {clearable && value !== "" && (
          <span
            role="button"
            tabIndex={-1}
            aria-label={uiText.picker.clear}
            className="absolute right-2 top-1/2 inline-flex size-5 -translate-y-1/2 items-center justify-center rounded-full text-muted hover:bg-hover hover:text-fg"
            onPointerDown={(e) => e.preventDefault()}
            onClick={() => onChange("")}
          >
            <X size={12} />
          </span>
        )}
      </div>
      <Popover.Portal>
        <Popover.Content
          ref={panel}
          align="start"
          sideOffset={6}
          collisionPadding={12}
          className={joinClassNames(popupPanelClass, "p-3")}
          onCloseAutoFocus={(e) => {
            // Back to the trigger, so keys typed next (Ctrl+Enter) still reach the form.
            e.preventDefault();
            trigger.current?.focus({ preventScroll: true });
          }}
          onOpenAutoFocus={(e) => {
            // The calendar's focused day takes the focus, not its first button.
            e.preventDefault();
            panel.current?.querySelector<HTMLElement>('[role="grid"] [tabindex="0"]')?.focus({ preventScroll: true });
          }}
        >
          <DatePicker
            selected={day}
            min={minDay}
            weekStart={weekStart}
            onSelect={(d) => {
              onChange(formatDate(d));
              setOpen(false);
            }}
          />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
