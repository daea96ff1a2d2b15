// Done marks and summaries of single occurrences, written into their event.
import { withDone, withSummary } from "../model/marks";
import type { ActionGroup } from "./dataStoreTypes";
import { restamped } from "./persist";

export const markActions: ActionGroup<"toggleDone" | "setSummary"> = ({ get, undoable }) => {
  const eventById = (id: string) => get().events.find((e) => e.id === id);

  return {
    toggleDone: undoable("toggleDone", async (id: string, date: string, value?: boolean) => {
      const event = eventById(id);
      if (!event) return;
      const mark = value ?? !(event.done ?? []).includes(date);
      await get().commitEvents([restamped(withDone(event, date, mark))]);
    }),

    setSummary: undoable("setSummary", async (id: string, date: string, text: string) => {
      const event = eventById(id);
      if (!event) return;
      const summaries = event.summaries ?? {};
      const stored = Object.hasOwn(summaries, date) ? summaries[date] : "";
      if (text === stored) return;
      await get().commitEvents([restamped(withSummary(event, date, text))]);
    }),
  };
};
