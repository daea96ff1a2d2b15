import { useEffect, useMemo } from "react";
import { expandEventsRemembered, holdRange } from "../model/expansionCache";
import type { Event, Occurrence, Schedule } from "../model/records";
import { matchesTagFilter } from "../model/statistics";
import { useDataStore, visibleEvents } from "../store/dataStore";
import { uiStore } from "../ui/uiStore";

/** Occurrences in [from, to) of the visible schedules' events that pass the tag filter. */
export function occurrencesIn(
  schedules: readonly Schedule[],
  events: readonly Event[],
  tagFilter: readonly string[],
  from: Date,
  to: Date,
): Occurrence[] {
  const shown = visibleEvents({ schedules, events }).filter((e) => matchesTagFilter(e, tagFilter));
  return expandEventsRemembered(shown, from, to);
}

/** Recomputed only when the schedules, the events, the tag filter or the two moments change. */
export function useOccurrences(from: Date, to: Date): Occurrence[] {
  const schedules = useDataStore((s) => s.schedules);
  const events = useDataStore((s) => s.events);
  const tagFilter = uiStore((s) => s.tagFilter);
  const fromMs = from.getTime();
  const toMs = to.getTime();
  useEffect(() => holdRange(fromMs, toMs), [fromMs, toMs]);
  return useMemo(
    () => occurrencesIn(schedules, events, tagFilter, new Date(fromMs), new Date(toMs)),
    [schedules, events, tagFilter, fromMs, toMs],
  );
}
