import { useMemo } from "react";
import { useDataStore } from "../../store/dataStore";
import { normalWeekStart } from "../period/periodFunctions";
import { allTimeRange, weekOrMonthRange, type StatsPeriodKind, type StatsRange } from "./statsPeriod";

/**
 * The range and label of the period kind around the cursor. All time is
 * worked out again only when the events change, so the range (and with it
 * every figure) stays the same object from one render to the next.
 */
export function useStatsPeriod(kind: StatsPeriodKind, cursor: Date): StatsRange {
  const events = useDataStore((s) => s.events);
  const weekStart = normalWeekStart(useDataStore((s) => s.settings.weekStart));
  const cursorMs = cursor.getTime();
  return useMemo(
    () => (kind === "all" ? allTimeRange(events, new Date()) : weekOrMonthRange(kind, new Date(cursorMs), weekStart)),
    // The events matter to all time only; a week or a month ignores their changes.
    [kind, kind === "all" ? events : null, cursorMs, weekStart],
  );
}
