// The data store's notes, which autosave writes as the person types. Undo
// steps cover schedules, events and links only, so notes record none.
import { newId, nowIso } from "../model/ids";
import type { Note } from "../model/records";
import type { ActionGroup } from "./dataStoreTypes";
import { removeWhere, upsertById } from "./listEdits";
import { persist, persistReporting } from "./persist";

export const noteActions: ActionGroup<"saveNote" | "writeNote" | "deleteNote"> = ({ get, set }) => {
  const writeNote = async (fields: Partial<Note>) => {
    const { notes } = get();
    const old = fields.id ? notes.find((n) => n.id === fields.id) : undefined;
    const now = nowIso();
    const note: Note = old
      ? { ...old, ...fields, id: old.id, updatedAt: now }
      : { id: newId(), title: "", scheduleId: null, content: "", createdAt: now, updatedAt: now, ...fields };
    set({ notes: old ? upsertById(notes, [note]) : [note, ...notes] });
    const error = await persistReporting((r) => r.saveNotes([note]));
    return { note, error };
  };

  return {
    saveNote: async (fields) => (await writeNote(fields)).note,

    writeNote,

    deleteNote: async (id) => {
      set({ notes: removeWhere(get().notes, (n) => n.id === id) });
      await persist((r) => r.deleteNote(id));
    },
  };
};
