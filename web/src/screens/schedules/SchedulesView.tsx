import { Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { uiText } from "../../i18n/language";
import type { Event } from "../../model/records";
import { useDataStore } from "../../store/dataStore";
import { Button } from "../../ui/kit/Button";
import { SparkleMark } from "../../ui/kit/marks";
import { PageHeader } from "../../ui/PageHeader";
import { ScheduleCard } from "./ScheduleCard";

const NO_EVENTS: readonly Event[] = [];

/** The calendar's layers: create, rename, colour, icon, visibility, copy, delete. */
export default function SchedulesView() {
  const schedules = useDataStore((s) => s.schedules);
  const events = useDataStore((s) => s.events);
  const [renaming, setRenaming] = useState<string | null>(null);
  const bySchedule = useMemo(() => {
    const map = new Map<string, Event[]>();
    for (const e of events) {
      const list = map.get(e.scheduleId);
      if (list) list.push(e);
      else map.set(e.scheduleId, [e]);
    }
    return map;
  }, [events]);

  const add = async () => {
    const schedule = await useDataStore.getState().addSchedule();
    setRenaming(schedule.id);
  };

  return (
    <div className="pb-10">
      <PageHeader title={uiText.schedules.title} subtitle={uiText.schedules.subtitle}>
        <Button variant="primary" onClick={() => void add()}>
          <Plus size={16} />
          {uiText.schedules.add}
        </Button>
      </PageHeader>
      <div className="page">
        {schedules.length === 0 ? (
          <div className="flex flex-col items-center gap-2 py-20 text-center">
            <SparkleMark className="size-8 text-lavender-fg" />
            <p className="mt-2 text-[16px] font-medium">{uiText.schedules.empty}</p>
            <p className="text-[14px] text-muted">{uiText.schedules.emptyText}</p>
          </div>
        ) : (
          // Two cards a row from some 830 px of column, three from some 1230: a
          // narrower card would leave its name and progress line a sliver.
          <div className="grid grid-cols-[repeat(auto-fill,minmax(400px,1fr))] gap-3">
            {schedules.map((s, i) => (
              <ScheduleCard
                key={s.id}
                schedule={s}
                events={bySchedule.get(s.id) ?? NO_EVENTS}
                index={i}
                renaming={renaming === s.id}
                onRename={(on) => setRenaming(on ? s.id : (current) => (current === s.id ? null : current))}
              />
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
