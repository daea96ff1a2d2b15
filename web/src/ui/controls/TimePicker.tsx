import * as Popover from "@radix-ui/react-popover";
import { Clock } from "lucide-react";
import { useRef, useState } from "react";
import { timeMinutes } from "../../model/clockTimes";
import { joinClassNames } from "../classNames";
import { displayTime, nearestSlotIndex, quarterHourTimes, readTypedTime } from "./controlText";
import { popupPanelClass, triggerClass } from "./triggerClass";

export interface TimePickerProps {
  /** "HH:MM", 24-hour, two digits each. */
  value: string;
  onChange(value: string): void;
  className?: string;
  /** The trigger's accessible name. */
  label?: string;
  /** "24" or "12": how the times are shown. */
  timeFormat: string;
}

const SLOT_PX = 32;

/** A time trigger with a typed-time box and the 96 quarter-hour slots. */
export function TimePicker({ value, onChange, className, label, timeFormat }: TimePickerProps) {
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const input = useRef<HTMLInputElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const invalidValue = timeMinutes(value) === null;
  const typedTime = typed.trim() === "" ? null : readTypedTime(typed);
  const typedBad = typed.trim() !== "" && typedTime === null;
  const shown = displayTime(value, timeFormat);

  const report = (time: string) => {
    onChange(time);
    setOpen(false);
  };
  const onOpenChange = (next: boolean) => {
    if (next) setTyped("");
    setOpen(next);
  };

  return (
    <Popover.Root open={open} onOpenChange={onOpenChange}>
      <Popover.Trigger
        ref={trigger}
        aria-label={label}
        aria-invalid={invalidValue || undefined}
        className={joinClassNames(triggerClass(open, invalidValue), className)}
      >
        <Clock size={15} className="shrink-0 text-muted" aria-hidden="true" />
        <span className={joinClassNames("truncate font-mono tabular-nums", invalidValue && "text-now")}>{shown}</span>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="start"
          sideOffset={6}
          collisionPadding={12}
          className={joinClassNames(popupPanelClass, "p-1.5")}
          style={{ width: "var(--radix-popover-trigger-width)", minWidth: 144 }}
          onCloseAutoFocus={(e) => {
            // Back to the trigger, so keys typed next (Ctrl+Enter) still reach the form.
            e.preventDefault();
            trigger.current?.focus({ preventScroll: true });
          }}
          onOpenAutoFocus={(e) => {
            e.preventDefault();
            input.current?.focus();
            requestAnimationFrame(() => {
              const box = list.current;
              if (!box) return;
              const index = nearestSlotIndex(value);
              box.scrollTop = Math.max(0, index * SLOT_PX - (box.clientHeight - SLOT_PX) / 2);
            });
          }}
        >
          <input
            ref={input}
            value={typed}
            placeholder={shown}
            spellCheck={false}
            aria-label={label}
            aria-invalid={typedBad || undefined}
            onChange={(e) => setTyped(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              e.preventDefault();
              // A plain Enter stays here, so an unreadable time never submits the form
              // around it; Ctrl+Enter takes a readable time along and goes on to the form.
              if (!e.ctrlKey && !e.metaKey) e.stopPropagation();
              // Read from the box itself: the key may come before the last keystroke's render.
              const time = readTypedTime(e.currentTarget.value);
              if (time !== null) report(time);
            }}
            className={joinClassNames(
              "mb-1 h-8 w-full rounded-[10px] border bg-surface px-2.5 font-mono text-[13px] text-fg placeholder:text-subtle focus:outline-none",
              typedBad ? "border-now" : "border-glass focus:border-lavender",
            )}
          />
          <div ref={list} role="listbox" aria-label={label} className="scroll max-h-[224px] overflow-y-auto">
            {quarterHourTimes.map((slot) => {
              const active = slot === value;
              return (
                <button
                  key={slot}
                  type="button"
                  role="option"
                  aria-selected={active}
                  data-time={slot}
                  onClick={() => report(slot)}
                  className={joinClassNames(
                    "flex h-8 w-full items-center rounded-[8px] px-2.5 font-mono text-[13px] tabular-nums transition-colors duration-100",
                    active
                      ? "bg-lavender text-ink"
                      : joinClassNames("hover:bg-hover", slot.endsWith(":00") ? "text-fg" : "text-muted"),
                  )}
                >
                  {displayTime(slot, timeFormat)}
                </button>
              );
            })}
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
