// Elements marked with data-drag-region move the window when pressed; a
// double click toggles maximise. Controls inside a region keep their clicks.
import { shellIpc } from "./core";
import { getCurrentWindow } from "./window";

const INTERACTIVE = "button, a, input, textarea, select, [role='button'], [data-no-drag]";

export function installDragRegions(doc: Document = document): void {
  if (!shellIpc()) return;
  doc.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    const target = e.target as Element | null;
    if (!target?.closest("[data-drag-region]") || target.closest(INTERACTIVE)) return;
    const win = getCurrentWindow();
    if (e.detail === 2) void win.toggleMaximize();
    else void win.startDragging();
  });
}
