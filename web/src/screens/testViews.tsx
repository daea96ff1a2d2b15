// Rendering the calendar screens in jsdom over a data store filled directly,
// with pointer and key helpers. jsdom lays nothing out: every element sits at
// 0,0 with no size, so a pointer's clientY is its offset in a day column.
import { act, type ReactNode } from "react";
import { showStoreSnackbars } from "../flows/storeSnackbars";
import { defaultSettings, type Event, type Schedule, type Settings } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { dataStore } from "../store/dataStore";
import { TooltipProvider } from "../ui/kit/Tooltip";
import { cleanup, render, type Rendered } from "../ui/testRender";
import { uiStore } from "../ui/uiStore";

// The store's notices come up as the main window shows them.
showStoreSnackbars();

export const SCHEDULE: Schedule = {
  id: "s1",
  name: "Учёба",
  color: "#3E63DD",
  icon: "📚",
  visible: true,
  position: 0,
  createdAt: "2026-01-01T00:00:00.000Z",
};

/** One-off events of the schedule from "yyyy-MM-ddTHH:mm/yyyy-MM-ddTHH:mm" spans, ids and titles A, B, C… */
export function spans(...list: string[]): Event[] {
  return list.map((span, i) => {
    const [start, end] = span.split("/");
    const name = String.fromCharCode(65 + i);
    return makeEvent({ id: name, title: name, scheduleId: SCHEDULE.id, start, end });
  });
}

export function setData(events: readonly Event[], settings: Partial<Settings> = {}): void {
  act(() =>
    dataStore.setState({
      schedules: [SCHEDULE],
      events,
      settings: { ...defaultSettings, ...settings },
      ready: true,
      error: null,
    }),
  );
}

export function setCursor(cursor: Date, view: "today" | "week" | "month" | "agenda"): void {
  act(() =>
    uiStore.setState({
      view,
      cursor,
      selection: [],
      editor: null,
      series: null,
      confirm: null,
      toasts: [],
      tagFilter: [],
    }),
  );
}

export function renderView(node: ReactNode): Rendered {
  return render(<TooltipProvider>{node}</TooltipProvider>);
}

export function resetViews(): void {
  cleanup();
  setData([]);
}

/** A pointer event on the element at a point on screen. */
export function pointer(el: Element, type: string, x: number, y: number, init: PointerEventInit = {}): void {
  act(() => {
    el.dispatchEvent(
      new PointerEvent(type, {
        bubbles: true,
        cancelable: true,
        button: 0,
        buttons: 1,
        pointerId: 1,
        clientX: x,
        clientY: y,
        ...init,
      }),
    );
  });
}

export function dblclick(el: Element, x: number, y: number): void {
  act(() => {
    el.dispatchEvent(new MouseEvent("dblclick", { bubbles: true, cancelable: true, clientX: x, clientY: y }));
  });
}

export function pressKey(el: Element, key: string): void {
  act(() => {
    el.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  });
}

/** Lets the store's pending writes and the flows' awaits run. */
export async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}

/** Pixels below the grid's top of a time of day, with the grid starting at `startHour`. */
export function yOf(time: string, startHour = 0): number {
  const [h, m] = time.split(":").map(Number);
  return ((h - startHour) * 60 + m) * (64 / 60);
}

export function $(selector: string, scope: ParentNode = document): HTMLElement {
  const el = scope.querySelector<HTMLElement>(selector);
  if (!el) throw new Error(`nothing matches ${selector}`);
  return el;
}

export function $all(selector: string, scope: ParentNode = document): HTMLElement[] {
  return [...scope.querySelectorAll<HTMLElement>(selector)];
}
