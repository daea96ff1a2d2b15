// The data store's events: saves, copies, removals and moves. A move of one
// occurrence of a series splits it off; a move of all of them may leave a
// second series beside the first when one rule cannot follow.
import { formatDateTime, localDayNumber } from "../model/dates";
import { nowIso } from "../model/ids";
import { addException, shiftMarks } from "../model/marks";
import type { Event, EventDraft, Occurrence } from "../model/records";
import { isRecurring } from "../model/recurrence";
import { moveSeriesParts, splitOccurrence } from "../model/seriesEdits";
import type { ActionGroup, EventFields } from "./dataStoreTypes";
import { whenStepRecorded } from "./history";
import { removeWhere, upsertById } from "./listEdits";
import { notify } from "./notices";
import { persist, restamped, stampRecord } from "./persist";

type EventAction =
  "saveEvent" | "duplicateEvent" | "deleteEvent" | "skipDay" | "moveOccurrence" | "commitEvents" | "importEvents";

export const eventActions: ActionGroup<EventAction> = ({ get, set, undoable }) => {
  const eventById = (id: string) => get().events.find((e) => e.id === id);

  const commitEvents = undoable("commitEvents", async (list: readonly Event[]) => {
    if (list.length === 0) return;
    set({ events: upsertById(get().events, list) });
    await persist((r) => r.saveEvents(list));
  });

  const saveEvent = undoable("saveEvent", async (fields: EventFields, id?: string | null) => {
    const existing = id ? eventById(id) : undefined;
    const record: Event = existing ? stampRecord(fields, existing.id, existing.createdAt) : stampRecord(fields);
    set({ events: upsertById(get().events, [record]) });
    await persist((r) => r.saveEvents([record]));
    return record;
  });

  return {
    saveEvent,

    duplicateEvent: undoable("duplicateEvent", async (id: string) => {
      const event = eventById(id);
      if (!event) return null;
      const copy = await saveEvent({ ...event, done: [], summaries: {}, sourceKey: null });
      notify({ kind: "duplicated" });
      return copy;
    }),

    deleteEvent: undoable("deleteEvent", async (id: string, silent = false) => {
      if (!eventById(id)) return;
      set({ events: removeWhere(get().events, (e) => e.id === id) });
      await persist((r) => r.deleteEvents([id]));
      if (!silent) whenStepRecorded((step) => notify({ kind: "deleted", step }));
    }),

    skipDay: undoable("skipDay", async (id: string, date: string, silent = false) => {
      const event = eventById(id);
      if (!event) return;
      const record = restamped(addException(event, date));
      set({ events: upsertById(get().events, [record]) });
      await persist((r) => r.saveEvents([record]));
      if (!silent) whenStepRecorded((step) => notify({ kind: "skipped", step }));
    }),

    moveOccurrence: undoable(
      "moveOccurrence",
      async (occurrence: Occurrence, newStart: Date, newEnd: Date, mode: string) => {
        // The stored record, not the occurrence's copy: it may have changed since the expansion.
        const event = eventById(occurrence.event.id);
        if (!event) return;
        const start = formatDateTime(newStart);
        const end = formatDateTime(newEnd);
        if (!isRecurring(event)) {
          const days = localDayNumber(newStart) - localDayNumber(occurrence.start);
          await commitEvents([{ ...shiftMarks(event, days), start, end, updatedAt: nowIso() }]);
        } else if (mode === "all") {
          // A move that one rule cannot follow leaves a second series beside the first.
          const parts = moveSeriesParts(event, occurrence.start, newStart, newEnd.getTime() - newStart.getTime());
          await commitEvents([restamped(parts.series), ...(parts.extra ? [stampRecord(parts.extra)] : [])]);
        } else {
          const { id: _id, createdAt: _c, updatedAt: _u, ...rest } = event;
          const { series, single } = splitOccurrence(event, occurrence.date, { ...rest, start, end });
          await commitEvents([restamped(series), stampRecord(single)]);
        }
      },
    ),

    commitEvents,

    importEvents: undoable("importEvents", async (drafts: readonly EventDraft[]) => {
      if (drafts.length === 0) return 0;
      const events = drafts.map((d): Event => stampRecord(d));
      set({ events: [...get().events, ...events] });
      await persist((r) => r.saveEvents(events));
      return drafts.length;
    }),
  };
};
