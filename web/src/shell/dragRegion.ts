// Elements marked with data-drag-region move the window when dragged; a
// double click toggles maximise. Controls inside a region keep their clicks.
import { shellIpc } from "./core";
import { getCurrentWindow } from "./window";

const INTERACTIVE = "button, a, input, textarea, select, [role='button'], [data-no-drag]";

// How far (CSS px) a press must travel before it moves the window. A move
// begun on the press itself hands the pointer to the window manager, which
// then keeps the second click of a double click from the page.
export const DRAG_THRESHOLD = 4;

export function installDragRegions(doc: Document = document): void {
  if (!shellIpc()) return;
  let pressedAt: { x: number; y: number } | null = null;
  doc.addEventListener("mousedown", (e) => {
    pressedAt = null;
    if (e.button !== 0) return;
    const target = e.target as Element | null;
    if (!target?.closest("[data-drag-region]") || target.closest(INTERACTIVE)) return;
    if (e.detail === 2) void getCurrentWindow().toggleMaximize();
    else pressedAt = { x: e.screenX, y: e.screenY };
  });
  doc.addEventListener("mousemove", (e) => {
    if (pressedAt === null) return;
    // A release outside the page never reached it: the press is over.
    if ((e.buttons & 1) === 0) {
      pressedAt = null;
      return;
    }
    if (Math.hypot(e.screenX - pressedAt.x, e.screenY - pressedAt.y) < DRAG_THRESHOLD) return;
    pressedAt = null;
    void getCurrentWindow().startDragging();
  });
  doc.addEventListener("mouseup", () => {
    pressedAt = null;
  });
}
