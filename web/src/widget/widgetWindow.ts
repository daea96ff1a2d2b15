// The widget page's own window: put back where it was dragged, shown once
// when the host says it is wanted, every move recorded.
import type { Monitor, PhysicalSize } from "../platform/bridge";
import {
  ontoMonitors,
  parseWidgetPosition,
  WIDGET_POS_STORAGE_KEY,
  WIDGET_USED_STORAGE_KEY,
  type WidgetPosition,
} from "./widgetModel";

export interface WidgetWindow {
  setPosition(x: number, y: number): Promise<unknown>;
  outerSize(): Promise<PhysicalSize>;
  availableMonitors(): Promise<Monitor[]>;
  show(): Promise<unknown>;
  onMoved(handler: (position: WidgetPosition) => void): Promise<() => void>;
}

export interface WidgetReadyDeps {
  readonly win: WidgetWindow | null;
  storage(): Pick<Storage, "getItem" | "setItem"> | null;
  invoke(command: string): Promise<unknown>;
}

/**
 * The steps once the data store is ready; answers the end of the move
 * subscription. The saved position is applied before the first show, so the
 * window never flashes at the host's first placement.
 */
export async function widgetReadySteps(deps: WidgetReadyDeps): Promise<() => void> {
  const { win } = deps;
  if (!win) return () => undefined;
  try {
    const saved = parseWidgetPosition(deps.storage()?.getItem(WIDGET_POS_STORAGE_KEY) ?? null);
    if (saved) {
      const to = await onMonitors(win, saved);
      await win.setPosition(to.x, to.y);
    }
    deps.storage()?.setItem(WIDGET_USED_STORAGE_KEY, "1");
  } catch {
    // Storage or the move refused: the window stays at the host's placement.
  }
  const wanted = await deps.invoke("widget_ready").catch(() => false);
  if (wanted === true) await win.show().catch(() => undefined);
  return win
    .onMoved((p) => {
      try {
        deps.storage()?.setItem(WIDGET_POS_STORAGE_KEY, JSON.stringify({ x: p.x, y: p.y }));
      } catch {
        // The next move tries again.
      }
    })
    .catch(() => () => undefined);
}

/** A saved place off every monitor comes back onto the nearest; a failed question keeps it. */
async function onMonitors(win: WidgetWindow, saved: WidgetPosition): Promise<WidgetPosition> {
  try {
    const [size, monitors] = await Promise.all([win.outerSize(), win.availableMonitors()]);
    return ontoMonitors(
      saved,
      size,
      monitors.map((m) => ({ ...m.position, ...m.size })),
    );
  } catch {
    return saved;
  }
}

/**
 * One reload for a burst of requests: the first starts a short wait, the ones
 * during the wait join it, and the ones while a reload runs make one more
 * after it. An import or a restore broadcasts a change per write.
 */
export function coalescedReload(reload: () => Promise<unknown>, waitMs: number): { request(): void; cancel(): void } {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let running = false;
  let again = false;
  let cancelled = false;
  const run = async () => {
    timer = null;
    running = true;
    try {
      await reload();
    } catch {
      // The next change or the periodic reload tries again.
    }
    running = false;
    if (again && !cancelled) {
      again = false;
      request();
    }
  };
  const request = () => {
    if (cancelled) return;
    if (running) again = true;
    else timer ??= setTimeout(() => void run(), waitMs);
  };
  return {
    request,
    cancel: () => {
      cancelled = true;
      if (timer !== null) clearTimeout(timer);
    },
  };
}
