// What the toast window draws, as rounded boxes in its own pixels: the host
// lets the pointer through everywhere else (and, without a compositing
// manager, draws nothing there).

export interface ShapeBox {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly radius: number;
}

/**
 * The element's layout box in the page. Transforms are left out: a pill
 * sliding in or a close button scaling in takes its final place, so the
 * shape does not follow every frame.
 */
function layoutBox(el: HTMLElement, radius: number): ShapeBox {
  let x = 0;
  let y = 0;
  for (let e: Element | null = el; e instanceof HTMLElement; e = e.offsetParent) {
    x += e.offsetLeft;
    y += e.offsetTop;
  }
  return { x, y, width: el.offsetWidth, height: el.offsetHeight, radius };
}

const found = (scope: Element, selector: string) => {
  const el = scope.querySelector(selector);
  return el instanceof HTMLElement ? el : null;
};

/**
 * Each toast that is not leaving: its pill, its details while they are open
 * (clipped as they grow), and its close button while the pointer is on the
 * toast.
 */
export function toastShape(list: Element): ShapeBox[] {
  const boxes: ShapeBox[] = [];
  for (const toast of list.querySelectorAll("[data-toast]:not([data-leaving])")) {
    const pill = found(toast, "[data-toast-pill]");
    if (pill) boxes.push(layoutBox(pill, 22));
    const details = found(toast, "[data-toast-details]");
    const clip = details?.parentElement;
    if (details && clip instanceof HTMLElement) {
      const box = layoutBox(details, 16);
      const bottom = Math.min(box.y + box.height, layoutBox(clip, 0).y + clip.offsetHeight);
      if (bottom > box.y) boxes.push({ ...box, height: bottom - box.y });
    }
    const close = found(toast, "[data-toast-close]");
    if (close?.parentElement?.matches(":hover")) boxes.push(layoutBox(close, close.offsetWidth / 2));
  }
  return boxes.filter((b) => b.width > 0 && b.height > 0);
}
