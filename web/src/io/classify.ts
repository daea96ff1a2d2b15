// Sorting an import's drafts against the stored events: fresh ones to add,
// duplicates to skip and changed ones that update their stored event, so
// that importing one source twice adds nothing.
import { wallClockOf } from "../model/dates";
import { nowIso } from "../model/ids";
import { recurrenceJson } from "../model/recurrence";
import type { Event, EventDraft } from "../model/records";
import { dedupeKey, sourceKeyOf } from "../flows/dedupe";
import { exportedTimes, ownEventId } from "./icsWrite";

export interface ImportUpdate {
  readonly before: Event;
  readonly after: Event;
}

export interface ImportClassification {
  readonly fresh: readonly EventDraft[];
  readonly duplicates: readonly EventDraft[];
  readonly updates: readonly ImportUpdate[];
}

/** Trimmed, lower-cased, every run of white space as one space. */
function normalised(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/gu, " ");
}

const blank = (text: string): boolean => text.trim() === "";

/** Whether importing the draft would change the stored event; title, URL, tags and exceptions do not count. */
export function importChanged(stored: Event, draft: EventDraft): boolean {
  return (
    stored.start !== draft.start ||
    stored.end !== draft.end ||
    stored.allDay !== draft.allDay ||
    normalised(stored.location) !== normalised(draft.location) ||
    (!blank(draft.note) && draft.note !== stored.note) ||
    recurrenceJson(stored.recurrence) !== recurrenceJson(draft.recurrence)
  );
}

/** The stored event with the draft's values; its identity, schedule, tags and marks stay. */
export function mergeImported(stored: Event, draft: EventDraft): Event {
  return {
    ...stored,
    title: draft.title,
    start: draft.start,
    end: draft.end,
    allDay: draft.allDay,
    location: draft.location,
    recurrence: draft.recurrence,
    note: blank(draft.note) ? stored.note : draft.note,
    url: draft.url !== "" ? draft.url : stored.url,
    exceptions: draft.recurrence.kind === "none" ? stored.exceptions : draft.exceptions,
    sourceKey: stored.sourceKey ?? sourceKeyOf(draft),
    updatedAt: nowIso(),
  };
}

const groupKey = (title: string, start: string): string => `${normalised(title)}|${start.slice(0, 10)}`;

interface StoredIndex {
  readonly keys: Set<string>;
  readonly keyOf: Map<Event, string>;
  readonly bySource: Map<string, Event>;
  readonly byId: Map<string, Event>;
  readonly groups: Map<string, Event[]>;
}

// The stored side of a classification, kept while the stored list is the same
// list: the wizard classifies anew on every change of a column role.
const indexes = new WeakMap<readonly Event[], Map<string | null, StoredIndex>>();

function storedIndex(stored: readonly Event[], targetScheduleId: string | null): StoredIndex {
  let byTarget = indexes.get(stored);
  if (!byTarget) indexes.set(stored, (byTarget = new Map()));
  const cached = byTarget.get(targetScheduleId);
  if (cached) return cached;
  const keys = new Set<string>();
  const keyOf = new Map<Event, string>();
  const bySource = new Map<string, Event>();
  const byId = new Map<string, Event>();
  const groups = new Map<string, Event[]>();
  for (const event of stored) {
    byId.set(event.id, event);
    const key = dedupeKey(event);
    keys.add(key);
    keyOf.set(event, key);
    if (typeof event.sourceKey === "string" && event.sourceKey !== "") bySource.set(event.sourceKey, event);
    if (targetScheduleId !== null && event.scheduleId === targetScheduleId && event.recurrence.kind === "none") {
      const group = groupKey(event.title, event.start);
      const list = groups.get(group);
      if (list) list.push(event);
      else groups.set(group, [event]);
    }
  }
  const index = { keys, keyOf, bySource, byId, groups };
  byTarget.set(targetScheduleId, index);
  return index;
}

/** Drafts against all stored events; only the title-and-date match is limited to the target schedule. */
export function classifyImport(
  drafts: readonly EventDraft[],
  stored: readonly Event[],
  targetScheduleId: string | null,
): ImportClassification {
  const { keys: storedKeys, keyOf, bySource, byId, groups } = storedIndex(stored, targetScheduleId);
  const draftKeys = drafts.map((d) => dedupeKey(d));
  // A stored event whose content key some draft of this import has is kept for that draft.
  const reserved = new Set(draftKeys);
  const matched = new Set<string>();
  const freshKeys = new Set<string>();
  const fresh: EventDraft[] = [];
  const duplicates: EventDraft[] = [];
  const updates: ImportUpdate[] = [];

  drafts.forEach((draft, i) => {
    const source = draft.sourceKey;
    if (typeof source === "string" && source !== "") {
      const event = bySource.get(source);
      if (event && !matched.has(event.id)) {
        matched.add(event.id);
        if (importChanged(event, draft)) updates.push({ before: event, after: mergeImported(event, draft) });
        else duplicates.push(draft);
        return;
      }
      // Our own export names each event by its id; a series is written from its first
      // occurrence, so its start may differ from the stored one while nothing changed.
      const own = ownEventId(source);
      const mine = own === null ? undefined : byId.get(own);
      if (mine && !matched.has(mine.id) && !importChanged({ ...mine, ...exportedTimes(mine) }, draft)) {
        matched.add(mine.id);
        duplicates.push(draft);
        return;
      }
    }
    const key = draftKeys[i];
    if (storedKeys.has(key) || freshKeys.has(key)) {
      duplicates.push(draft);
      return;
    }
    if (!draft.allDay && groups.size > 0) {
      const group = groups.get(groupKey(draft.title, draft.start));
      if (group) {
        const start = wallClockOf(draft.start);
        let best: Event | null = null;
        let bestGap = Number.POSITIVE_INFINITY;
        for (const event of group) {
          if (matched.has(event.id) || reserved.has(keyOf.get(event) as string)) continue;
          const gap = Math.abs(wallClockOf(event.start) - start);
          const comparable = Number.isNaN(gap) ? Number.MAX_VALUE : gap;
          if (best === null || comparable < bestGap) {
            best = event;
            bestGap = comparable;
          }
        }
        if (best !== null) {
          matched.add(best.id);
          updates.push({ before: best, after: mergeImported(best, draft) });
          return;
        }
      }
    }
    freshKeys.add(key);
    fresh.push({ ...draft, sourceKey: sourceKeyOf(draft) });
  });
  return { fresh, duplicates, updates };
}
