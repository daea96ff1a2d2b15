import { useEffect, useMemo } from "react";
import { mergeExpansions } from "../../model/expansion";
import { eventListsRemembered, expandEventsRemembered, holdRange } from "../../model/expansionCache";
import type { Event, Occurrence, Schedule } from "../../model/records";
import { matchesTagFilter } from "../../model/statistics";
import { useDataStore, visibleEvents } from "../../store/dataStore";
import { uiStore } from "../../ui/uiStore";

function shownEvents(schedules: readonly Schedule[], events: readonly Event[], tagFilter: readonly string[]): Event[] {
  return visibleEvents({ schedules, events }).filter((e) => matchesTagFilter(e, tagFilter));
}

/** Occurrences in [from, to) of the visible schedules' events that pass the tag filter. */
export function occurrencesIn(
  schedules: readonly Schedule[],
  events: readonly Event[],
  tagFilter: readonly string[],
  from: Date,
  to: Date,
): Occurrence[] {
  return expandEventsRemembered(shownEvents(schedules, events, tagFilter), from, to);
}

/**
 * The shown events and each one's occurrences in [from, to), unmerged: a
 * screen that keeps its own index of them finds the events a change touched
 * by their lists (an unchanged event gives the very same list).
 */
export function useOccurrenceLists(
  from: Date,
  to: Date,
): { events: readonly Event[]; lists: readonly (readonly Occurrence[])[] } {
  const schedules = useDataStore((s) => s.schedules);
  const events = useDataStore((s) => s.events);
  const tagFilter = uiStore((s) => s.tagFilter);
  const fromMs = from.getTime();
  const toMs = to.getTime();
  useEffect(() => holdRange(fromMs, toMs), [fromMs, toMs]);
  return useMemo(() => {
    const shown = shownEvents(schedules, events, tagFilter);
    return { events: shown, lists: eventListsRemembered(shown, new Date(fromMs), new Date(toMs)) };
  }, [schedules, events, tagFilter, fromMs, toMs]);
}

/** Recomputed only when the schedules, the events, the tag filter or the two moments change. */
export function useOccurrences(from: Date, to: Date): Occurrence[] {
  const { events, lists } = useOccurrenceLists(from, to);
  return useMemo(() => mergeExpansions(events, lists), [events, lists]);
}
