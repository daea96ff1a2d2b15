import { useEffect } from "react";
import { openNewEvent } from "../flows/eventFlows";
import { stepPeriod } from "../screens/period/periodFunctions";
import { dataStore } from "../store/dataStore";
import { holdTypedKeys } from "../ui/typedKeys";
import { uiStore } from "../ui/uiStore";
import { resolveKey, type KeyAction } from "./keyMap";

// Dialogs, popovers and menus of the UI primitives, whichever screen opened them.
const OPEN_LAYER = '[role="dialog"], [role="alertdialog"], [role="menu"]';

function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target.tagName === "INPUT" ||
    target.tagName === "TEXTAREA" ||
    target.tagName === "SELECT" ||
    target.isContentEditable
  );
}

/** Every open dialog counts: the shared ones, the free-time dialog and any screen's own. */
export function dialogIsOpen(doc: Document = document): boolean {
  const s = uiStore.getState();
  return (
    s.editor !== null ||
    s.palette ||
    s.confirm !== null ||
    s.series !== null ||
    s.freeTime ||
    doc.querySelector(OPEN_LAYER) !== null
  );
}

export function runKeyAction(action: KeyAction): void {
  const ui = uiStore.getState();
  switch (action.kind) {
    case "palette":
      // Keys typed before the dialog's field has the focus are kept for it.
      if (!ui.palette) holdTypedKeys();
      ui.setPalette(!ui.palette);
      return;
    case "newEvent":
      holdTypedKeys();
      openNewEvent();
      return;
    case "undo":
      void dataStore.getState().undo();
      return;
    case "redo":
      void dataStore.getState().redo();
      return;
    case "clearSelection":
      ui.clearSelection();
      return;
    case "today":
      ui.go(action.view, new Date());
      return;
    case "view":
      ui.go(action.view);
      return;
    case "step":
      ui.setCursor(stepPeriod(ui.view, ui.cursor, action.delta));
      return;
    case "swallow":
      return;
  }
}

export function onShortcutKey(e: KeyboardEvent): void {
  const ui = uiStore.getState();
  const decision = resolveKey(
    {
      code: e.code,
      key: e.key,
      ctrl: e.ctrlKey || e.metaKey,
      alt: e.altKey,
      shift: e.shiftKey,
      typing: isTyping(e.target),
    },
    { dialogOpen: dialogIsOpen(), selectionEmpty: ui.selection.length === 0, view: ui.view },
  );
  if (!decision) return;
  if (decision.preventDefault) e.preventDefault();
  runKeyAction(decision.action);
}

/** The keyboard map, on the window for as long as the main window's root lives. */
export function useKeyboardShortcuts(): void {
  useEffect(() => {
    window.addEventListener("keydown", onShortcutKey);
    return () => window.removeEventListener("keydown", onShortcutKey);
  }, []);
}
