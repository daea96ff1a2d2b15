import * as Menu from "@radix-ui/react-dropdown-menu";
import * as Popover from "@radix-ui/react-popover";
import { Check, Copy, MoreHorizontal, Pencil, Trash2 } from "lucide-react";
import { useRef, useState, type CSSProperties } from "react";
import { uiText } from "../../i18n/language";
import { scheduleColors } from "../../model/palette";
import type { Event, Schedule } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import { joinClassNames } from "../../ui/classNames";
import { textOnColor } from "../../ui/colors";
import { IconButton } from "../../ui/kit/Button";
import { menuContentClass, menuItemClass, menuSeparatorClass } from "../../ui/kit/menu";
import { Switch } from "../../ui/kit/Switch";
import { Tooltip } from "../../ui/kit/Tooltip";
import { cachedScheduleProgress } from "../home/homeModel";
import { confirmDeleteSchedule } from "./deleteSchedule";
import { DEFAULT_SCHEDULE_ICON, scheduleIcons } from "./scheduleIcons";

export const NAME_MAX_LENGTH = 80;

export interface ScheduleCardProps {
  schedule: Schedule;
  /** This schedule's events. */
  events: readonly Event[];
  index: number;
  renaming: boolean;
  onRename(on: boolean): void;
}

const update = (id: string, patch: Partial<Schedule>) => void dataStore.getState().updateSchedule(id, patch);

function Appearance({ schedule }: { schedule: Schedule }) {
  const icon = schedule.icon === "" ? DEFAULT_SCHEDULE_ICON : schedule.icon;
  return (
    <Popover.Root>
      <Popover.Trigger
        aria-label={`${uiText.schedules.color} · ${uiText.schedules.icon}`}
        className="flex size-12 shrink-0 items-center justify-center rounded-[14px] text-[22px] transition-transform duration-150 hover:scale-105"
        style={{ backgroundColor: schedule.color, color: textOnColor(schedule.color) }}
      >
        {icon}
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="start"
          sideOffset={8}
          collisionPadding={12}
          className={joinClassNames(menuContentClass, "w-[296px] p-3")}
        >
          <p className="mb-2 text-[12px] text-muted">{uiText.schedules.color}</p>
          <div className="grid grid-cols-6 gap-2">
            {scheduleColors.map((c) => {
              const current = c.hex.toLowerCase() === schedule.color.toLowerCase();
              const name = uiText.colors[c.id];
              return (
                <Tooltip key={c.id} label={name}>
                  <button
                    type="button"
                    aria-label={name}
                    aria-pressed={current}
                    onClick={() => update(schedule.id, { color: c.hex })}
                    className="flex size-8 items-center justify-center rounded-full transition-transform duration-150 hover:scale-110"
                    style={{ backgroundColor: c.hex, color: textOnColor(c.hex) }}
                  >
                    {current && <Check size={14} aria-hidden="true" />}
                  </button>
                </Tooltip>
              );
            })}
          </div>
          <p className="mt-3 mb-2 text-[12px] text-muted">{uiText.schedules.icon}</p>
          <div className="grid grid-cols-8 gap-1">
            {scheduleIcons.map((i) => (
              <button
                key={i}
                type="button"
                aria-label={i}
                aria-pressed={i === schedule.icon}
                onClick={() => update(schedule.id, { icon: i })}
                className={joinClassNames(
                  "flex size-8 items-center justify-center rounded-[8px] text-[17px] hover:bg-hover",
                  i === schedule.icon && "bg-hover ring-1 ring-lavender",
                )}
              >
                {i}
              </button>
            ))}
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

function NameField({ schedule, renaming, onRename }: Pick<ScheduleCardProps, "schedule" | "renaming" | "onRename">) {
  const [text, setText] = useState(schedule.name);
  const [wasRenaming, setWasRenaming] = useState(renaming);
  // Set by Escape and Enter: a blur while the input goes away must not commit again.
  const settled = useRef(false);
  // Entering rename mode starts from the stored name.
  if (renaming !== wasRenaming) {
    setWasRenaming(renaming);
    if (renaming) {
      setText(schedule.name);
      settled.current = false;
    }
  }
  if (!renaming) {
    return (
      <button
        type="button"
        onDoubleClick={() => onRename(true)}
        title={schedule.name}
        className="block max-w-full truncate text-left text-[16px] font-medium"
        data-schedule-name
      >
        {schedule.name}
      </button>
    );
  }
  const commit = () => {
    if (settled.current) return;
    settled.current = true;
    const name = text.trim();
    // A blank or unchanged name is never written.
    if (name !== "" && name !== schedule.name) update(schedule.id, { name });
    else setText(schedule.name);
    onRename(false);
  };
  return (
    <input
      autoFocus
      aria-label={uiText.schedules.rename}
      value={text}
      maxLength={NAME_MAX_LENGTH}
      spellCheck={false}
      onFocus={(e) => e.currentTarget.select()}
      onChange={(e) => setText(e.currentTarget.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          commit();
        } else if (e.key === "Escape") {
          e.preventDefault();
          e.stopPropagation();
          settled.current = true;
          setText(schedule.name);
          onRename(false);
        }
      }}
      className="w-full rounded-[8px] border border-lavender bg-surface px-2 py-0.5 text-[16px] font-medium outline-none"
    />
  );
}

function ProgressLine({ schedule, events }: Pick<ScheduleCardProps, "schedule" | "events">) {
  // Remembered per event: a render re-expands only the events that changed or whose occurrence just ended.
  const p = cachedScheduleProgress(events, new Date());
  const pct = p.total > 0 ? Math.round((p.done / p.total) * 100) : 0;
  return (
    <>
      <p className="mt-0.5 text-[12.5px] text-muted" data-schedule-progress>
        {p.total > 0 ? uiText.schedules.progress(p.done, p.total, pct) : uiText.schedules.count(events.length)}
        {p.missed > 0 && (
          <span className="whitespace-nowrap text-subtle">{` · ${uiText.schedules.missed(p.missed)}`}</span>
        )}
      </p>
      {p.total > 0 && (
        <div className="mt-2 h-1 overflow-hidden rounded-full bg-hover" role="presentation">
          <div className="h-full rounded-full" style={{ width: `${pct}%`, backgroundColor: schedule.color }} />
        </div>
      )}
    </>
  );
}

function CardMenu({ schedule, onRename }: Pick<ScheduleCardProps, "schedule" | "onRename">) {
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger asChild>
        <IconButton size="sm" label={uiText.common.more}>
          <MoreHorizontal size={16} />
        </IconButton>
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          align="end"
          sideOffset={6}
          className={menuContentClass}
          onCloseAutoFocus={(e) => e.preventDefault()}
        >
          <Menu.Item className={menuItemClass} onSelect={() => onRename(true)}>
            <Pencil size={14} /> {uiText.schedules.rename}
          </Menu.Item>
          <Menu.Item
            className={menuItemClass}
            onSelect={() => void dataStore.getState().duplicateSchedule(schedule.id)}
          >
            <Copy size={14} /> {uiText.schedules.duplicate}
          </Menu.Item>
          <Menu.Separator className={menuSeparatorClass} />
          <Menu.Item
            className={joinClassNames(menuItemClass, "text-now")}
            onSelect={() => void confirmDeleteSchedule(schedule)}
          >
            <Trash2 size={14} /> {uiText.schedules.delete}
          </Menu.Item>
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}

export function ScheduleCard({ schedule, events, index, renaming, onRename }: ScheduleCardProps) {
  const rise: CSSProperties = { animationDelay: `${Math.min(index * 25, 200)}ms` };
  return (
    <article
      data-schedule={schedule.id}
      className={joinClassNames(
        "@container relative flex items-start gap-4 overflow-hidden rounded-[16px] border border-line bg-surface py-4 pr-4 pl-5 animate-rise",
        !schedule.visible && "opacity-60",
      )}
      style={rise}
    >
      <span className="absolute inset-y-0 left-0 w-1" style={{ backgroundColor: schedule.color }} aria-hidden="true" />
      <Appearance schedule={schedule} />
      <div className="min-w-0 flex-1">
        <NameField schedule={schedule} renaming={renaming} onRename={onRename} />
        <ProgressLine schedule={schedule} events={events} />
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <label className="flex items-center gap-2 text-[12.5px] text-muted">
          <Tooltip label={uiText.schedules.visible}>
            <Switch
              checked={schedule.visible}
              onChange={(visible) => update(schedule.id, { visible })}
              label={uiText.schedules.visible}
            />
          </Tooltip>
          {/* On a card too narrow for it the word gives way to the name; the switch keeps it as its name. */}
          <span className="hidden @[500px]:inline">{uiText.schedules.visible}</span>
        </label>
        <CardMenu schedule={schedule} onRename={onRename} />
      </div>
    </article>
  );
}
