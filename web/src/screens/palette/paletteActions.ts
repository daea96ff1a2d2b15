// Carrying out what a palette item describes. The palette closes first.
import { copyWeekToNext, newEventFromTemplate, openNewEvent, openOccurrenceEditor } from "../../flows/eventFlows";
import { exportJsonBackup } from "../../io/exportFiles";
import { openNote } from "../../notes/noteSelection";
import { invoke, openUrl } from "../../platform/bridge";
import { withScheme } from "../../model/links";
import { dataStore } from "../../store/dataStore";
import { resolveTheme } from "../../theme/theme";
import { uiStore } from "../../ui/uiStore";
import { weekRange } from "../period/periodFunctions";
import type { PaletteCommand } from "./paletteModel";

async function clipboardText(): Promise<string> {
  try {
    return (await navigator.clipboard.readText()) ?? "";
  } catch {
    // A refusal counts as nothing pasted.
    return "";
  }
}

export async function runPaletteCommand(command: PaletteCommand): Promise<void> {
  const ui = uiStore.getState();
  ui.setPalette(false);
  const data = dataStore.getState();
  switch (command.kind) {
    case "newEvent":
      openNewEvent();
      return;
    case "go":
      ui.go(command.view, command.cursor);
      return;
    case "undo":
      await data.undo();
      return;
    case "freeTime":
      ui.setFreeTime(true);
      return;
    case "copyWeek":
      await copyWeekToNext(weekRange(ui.cursor, data.settings.weekStart).start);
      return;
    case "template":
      newEventFromTemplate(command.template);
      return;
    case "newSchedule":
      await data.addSchedule();
      uiStore.getState().go("schedules");
      return;
    case "paste": {
      const text = await clipboardText();
      uiStore.getState().setPendingPaste(text);
      uiStore.getState().go("import");
      return;
    }
    case "backup":
      await exportJsonBackup();
      return;
    case "toggleTheme":
      await data.updateSettings({ theme: resolveTheme(data.settings.theme) === "dark" ? "light" : "dark" });
      return;
    case "widget":
      await invoke("toggle_widget").catch(() => undefined);
      return;
    case "link":
      await openUrl(withScheme(command.url)).catch(() => undefined);
      return;
    case "event":
      ui.go("week", command.cursor);
      openOccurrenceEditor(command.event, command.date ?? undefined);
      return;
    case "note":
      openNote(command.id);
      return;
    case "summary":
      ui.go("week", command.cursor ?? undefined);
      openOccurrenceEditor(command.event, command.cursor ? command.date : undefined);
      return;
  }
}
