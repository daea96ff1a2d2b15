// The data store's links; a removed one can be undone from its notice.
import { newId, nowIso } from "../model/ids";
import type { Link } from "../model/records";
import type { ActionGroup } from "./dataStoreTypes";
import { whenStepRecorded } from "./history";
import { nextPosition, removeWhere, upsertById } from "./listEdits";
import { notify } from "./notices";
import { persist } from "./persist";

export const linkActions: ActionGroup<"saveLink" | "deleteLink"> = ({ get, set, undoable }) => ({
  saveLink: undoable("saveLink", async (fields: Partial<Link>, id?: string | null) => {
    const { links } = get();
    const old = id ? links.find((l) => l.id === id) : undefined;
    const link: Link = old
      ? { ...old, ...fields, id: old.id }
      : {
          id: newId(),
          title: "",
          url: "",
          scheduleId: null,
          position: nextPosition(links),
          createdAt: nowIso(),
          ...fields,
        };
    set({ links: upsertById(links, [link]) });
    await persist((r) => r.saveLinks([link]));
    return link;
  }),

  deleteLink: undoable("deleteLink", async (id: string) => {
    if (!get().links.some((l) => l.id === id)) return;
    set({ links: removeWhere(get().links, (l) => l.id === id) });
    await persist((r) => r.deleteLink(id));
    whenStepRecorded((step) => notify({ kind: "deleted", step }));
  }),
});
