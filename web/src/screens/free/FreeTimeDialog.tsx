import { format } from "date-fns";
import { useMemo, useState } from "react";
import { openNewEvent } from "../../flows/eventFlows";
import { dateLocale, uiText } from "../../i18n/language";
import { formatDate, formatTimeRange } from "../../model/dates";
import { findFreeSlots, workingHours, type FreeSlot } from "../../model/freeSlots";
import { useDataStore, visibleEvents } from "../../store/dataStore";
import { SegmentedControl } from "../../ui/controls/SegmentedControl";
import { Modal } from "../../ui/kit/Modal";
import { Switch } from "../../ui/kit/Switch";
import { uiStore } from "../../ui/uiStore";
import { capitalizeFirst } from "../period/periodFunctions";

const DURATIONS = [30, 60, 90, 120, 180] as const;
const RANGES = [3, 7, 14] as const;

function clockHour(minutes: number): string {
  return `${String(Math.floor(minutes / 60)).padStart(2, "0")}:00`;
}

interface DayGroup {
  readonly day: string;
  readonly title: string;
  readonly slots: FreeSlot[];
}

function groupByDay(slots: readonly FreeSlot[]): DayGroup[] {
  const groups: DayGroup[] = [];
  for (const slot of slots) {
    const day = formatDate(slot.start);
    const last = groups[groups.length - 1];
    if (last?.day === day) last.slots.push(slot);
    else
      groups.push({
        day,
        title: capitalizeFirst(format(slot.start, "EEEE, d MMMM", { locale: dateLocale })),
        slots: [slot],
      });
  }
  return groups;
}

/** The form lives only while the dialog is open, so every opening starts at the defaults. */
function FreeTimeForm() {
  const [durationMin, setDurationMin] = useState<number>(60);
  const [days, setDays] = useState<number>(7);
  const [skipWeekends, setSkipWeekends] = useState(true);
  const schedules = useDataStore((s) => s.schedules);
  const events = useDataStore((s) => s.events);
  const settings = useDataStore((s) => s.settings);
  const { dayStartMin, dayEndMin } = workingHours(settings.dayStartHour, settings.dayEndHour);

  // The current time is taken anew with every change, not on a timer.
  const slots = useMemo(() => {
    const now = new Date();
    return findFreeSlots(visibleEvents({ schedules, events }), {
      from: now,
      now,
      days,
      durationMin,
      dayStartMin,
      dayEndMin,
      skipWeekends,
    });
  }, [schedules, events, days, durationMin, dayStartMin, dayEndMin, skipWeekends]);
  const groups = useMemo(() => groupByDay(slots), [slots]);

  const choose = (slot: FreeSlot) => {
    const ui = uiStore.getState();
    ui.setFreeTime(false);
    ui.go("week", slot.start);
    openNewEvent(slot.start, durationMin);
  };

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-3">
        <SegmentedControl<number>
          value={durationMin}
          onChange={setDurationMin}
          options={DURATIONS.map((m) => ({ value: m, label: uiText.duration(m) }))}
        />
        <SegmentedControl<number>
          value={days}
          onChange={setDays}
          options={RANGES.map((n) => ({ value: n, label: uiText.free.days(n) }))}
        />
        <label className="flex items-center gap-2 text-[13px] text-muted">
          <Switch checked={skipWeekends} onChange={setSkipWeekends} label={uiText.free.skipWeekends} />
          {uiText.free.skipWeekends}
        </label>
      </div>
      <p className="text-[12px] text-subtle">{uiText.free.hours(clockHour(dayStartMin), clockHour(dayEndMin))}</p>
      {groups.length === 0 ? (
        <p className="py-6 text-center text-[14px] text-muted">{uiText.free.none}</p>
      ) : (
        <div className="flex flex-col gap-4">
          {groups.map((g) => (
            <section key={g.day} data-free-day={g.day}>
              <h3 className="mb-2 text-[13px] font-medium">{g.title}</h3>
              <div className="flex flex-wrap gap-2">
                {g.slots.map((slot) => (
                  <button
                    key={slot.start.getTime()}
                    type="button"
                    data-free-slot={slot.start.getTime()}
                    onClick={() => choose(slot)}
                    className="flex flex-col items-start rounded-[12px] border border-glass px-3 py-2 text-left transition-colors duration-150 hover:border-lavender hover:bg-hover"
                  >
                    <span className="font-mono text-[13px]">
                      {formatTimeRange(slot.start, slot.end, settings.timeFormat)}
                    </span>
                    <span className="text-[11.5px] text-muted">{uiText.free.slot(slot.gapMinutes)}</span>
                  </button>
                ))}
              </div>
            </section>
          ))}
        </div>
      )}
    </div>
  );
}

/** Free windows in the coming days; a chosen one becomes a new event. */
export default function FreeTimeDialog() {
  const open = uiStore((s) => s.freeTime);
  return (
    <Modal
      open={open}
      onOpenChange={(next) => {
        if (!next) uiStore.getState().setFreeTime(false);
      }}
      width={560}
      title={uiText.free.title}
      description={uiText.free.pick}
    >
      {open && <FreeTimeForm />}
    </Modal>
  );
}
