// The data store's schedules: new ones take the next palette colour and
// position; a deleted one takes its events along and frees its links.
import { uiText } from "../i18n/language";
import { newId, nowIso } from "../model/ids";
import { paletteColor } from "../model/palette";
import type { Event, Schedule } from "../model/records";
import type { ActionGroup } from "./dataStoreTypes";
import { mapChanged, nextPosition, removeWhere, upsertById } from "./listEdits";
import { persist, stampRecord } from "./persist";

export const scheduleActions: ActionGroup<
  "addSchedule" | "updateSchedule" | "duplicateSchedule" | "deleteSchedule"
> = ({ get, set, undoable }) => {
  const addSchedule = undoable("addSchedule", async (partial: Partial<Schedule> = {}) => {
    const { schedules } = get();
    const schedule: Schedule = {
      id: newId(),
      name: uiText.schedules.defaultName,
      color: paletteColor(schedules.length),
      icon: "📅",
      visible: true,
      position: nextPosition(schedules),
      createdAt: nowIso(),
      ...partial,
    };
    set({ schedules: [...schedules, schedule] });
    await persist((r) => r.saveSchedules([schedule]));
    return schedule;
  });

  return {
    addSchedule,

    updateSchedule: undoable("updateSchedule", async (id: string, patch: Partial<Schedule>) => {
      const old = get().schedules.find((s) => s.id === id);
      if (!old) return;
      const schedule: Schedule = { ...old, ...patch, id: old.id };
      set({ schedules: upsertById(get().schedules, [schedule]) });
      await persist((r) => r.saveSchedules([schedule]));
    }),

    duplicateSchedule: undoable("duplicateSchedule", async (id: string) => {
      const old = get().schedules.find((s) => s.id === id);
      if (!old) return null;
      const copy = await addSchedule({ name: uiText.schedules.copy(old.name), color: old.color, icon: old.icon });
      const events = get()
        .events.filter((e) => e.scheduleId === old.id)
        .map((e): Event => stampRecord({ ...e, scheduleId: copy.id, sourceKey: null }));
      if (events.length > 0) {
        set({ events: [...get().events, ...events] });
        await persist((r) => r.saveEvents(events));
      }
      return copy;
    }),

    deleteSchedule: undoable("deleteSchedule", async (id: string) => {
      const s = get();
      set({
        schedules: removeWhere(s.schedules, (x) => x.id === id),
        events: removeWhere(s.events, (e) => e.scheduleId === id),
        links: mapChanged(s.links, (l) => (l.scheduleId === id ? { ...l, scheduleId: null } : l)),
      });
      await persist((r) => r.deleteSchedule(id));
    }),
  };
};
