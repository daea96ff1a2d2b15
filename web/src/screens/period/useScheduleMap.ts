import { useMemo } from "react";
import type { Schedule } from "../../model/records";
import { dataStore } from "../../store/dataStore";

/** Schedule id → Schedule, rebuilt only when the schedules change. */
export function useScheduleMap(): ReadonlyMap<string, Schedule> {
  const schedules = dataStore((s) => s.schedules);
  return useMemo(() => new Map(schedules.map((s) => [s.id, s])), [schedules]);
}

/** The colour an occurrence is drawn in when its schedule is gone. */
export const MISSING_SCHEDULE_COLOR = "#7a7a7a";

export function scheduleColor(schedules: ReadonlyMap<string, Schedule>, scheduleId: string): string {
  return schedules.get(scheduleId)?.color ?? MISSING_SCHEDULE_COLOR;
}
