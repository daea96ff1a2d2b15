// The settings and the event templates kept inside them; neither is an undo step.
import { newId } from "../model/ids";
import type { Settings, Template } from "../model/records";
import type { ActionGroup } from "./dataStoreTypes";
import { upsertById } from "./listEdits";
import { persistChecked } from "./persist";

export const settingsActions: ActionGroup<"updateSettings" | "saveTemplate" | "deleteTemplate"> = ({ get, set }) => {
  const updateSettings = async (patch: Partial<Settings>) => {
    const settings: Settings = { ...get().settings, ...patch };
    set({ settings });
    return persistChecked((r) => r.saveSettings(settings));
  };

  return {
    updateSettings,

    saveTemplate: async (fields) => {
      const template: Template = { ...fields, id: fields.id || newId() };
      await updateSettings({ templates: upsertById(get().settings.templates ?? [], [template]) });
    },

    deleteTemplate: async (id) => {
      await updateSettings({ templates: (get().settings.templates ?? []).filter((t) => t.id !== id) });
    },
  };
};
