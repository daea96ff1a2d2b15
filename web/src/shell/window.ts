// A handle on a window of the shell, addressed by its label.
import { invoke, windowLabel } from "./core";
import { listen, type UnlistenFn } from "./event";

export interface PhysicalSize {
  width: number;
  height: number;
}
export interface PhysicalPosition {
  x: number;
  y: number;
}
export interface Monitor {
  name: string;
  position: PhysicalPosition;
  size: PhysicalSize;
  scaleFactor: number;
}

export class WindowHandle {
  constructor(readonly label: string) {}

  private call<T = void>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${cmd}`, { label: this.label, ...args });
  }

  show() {
    return this.call("show");
  }
  hide() {
    return this.call("hide");
  }
  close() {
    return this.call("close");
  }
  setFocus() {
    return this.call("set_focus");
  }
  minimize() {
    return this.call("minimize");
  }
  unminimize() {
    return this.call("unminimize");
  }
  toggleMaximize() {
    return this.call("toggle_maximize");
  }
  startDragging() {
    return this.call("start_dragging");
  }
  isMaximized() {
    return this.call<boolean>("is_maximized");
  }
  isVisible() {
    return this.call<boolean>("is_visible");
  }
  /** Whether a compositing manager blends the window with what lies below it. */
  isComposited() {
    return this.call<boolean>("is_composited");
  }
  isFocused() {
    return this.call<boolean>("is_focused");
  }
  scaleFactor() {
    return this.call<number>("scale_factor");
  }
  outerSize() {
    return this.call<PhysicalSize>("outer_size");
  }
  outerPosition() {
    return this.call<PhysicalPosition>("outer_position");
  }
  /** Every monitor of the display, in physical pixels. */
  availableMonitors() {
    return invoke<Monitor[]>("plugin:window|available_monitors", {});
  }
  setSize(width: number, height: number) {
    return this.call("set_size", { width, height });
  }
  setPosition(x: number, y: number) {
    return this.call("set_position", { x, y });
  }
  setFullscreen(value: boolean) {
    return this.call("set_fullscreen", { value });
  }
  setIgnoreCursorEvents(value: boolean) {
    return this.call("set_ignore_cursor_events", { value });
  }

  /** The shell sends these only to the window's own page. */
  onResized(handler: (size: PhysicalSize) => void): Promise<UnlistenFn> {
    return listen<PhysicalSize>("shell://window-resized", (e) => handler(e.payload));
  }
  onMoved(handler: (position: PhysicalPosition) => void): Promise<UnlistenFn> {
    return listen<PhysicalPosition>("shell://window-moved", (e) => handler(e.payload));
  }
}

export function getCurrentWindow(): WindowHandle {
  const label = windowLabel();
  if (!label) throw new Error("the desktop shell is not available");
  return new WindowHandle(label);
}
