// What a toast carries from the page to the host's toast queue and back to
// the toast window: types only, shared by the platform interface and the
// notices that fill them.
/** Done, snooze and undo of a reminder in the own toast window. */
export interface ToastAction {
  readonly eventId: string;
  /** The occurrence date "yyyy-MM-dd". */
  readonly date: string;
  readonly done: string;
  readonly snooze: string;
  readonly undo: string;
  /** The second line after done. */
  readonly marked: string;
}

export interface ToastUpdateLabels {
  readonly install: string;
  readonly later: string;
}

/** One toast as the host queues it and the toast window draws it. */
export interface ToastPayload {
  readonly title: string;
  readonly body: string;
  /** Badge colour, "#c4b5fd" when absent. */
  readonly color?: string;
  /** An emoji drawn in the badge. */
  readonly icon?: string;
  /** Extra lines shown while the pointer rests on the toast. */
  readonly details?: readonly string[];
  readonly action?: ToastAction;
  readonly update?: ToastUpdateLabels;
  readonly id: string;
  readonly theme: "dark" | "light";
  /** Life in milliseconds; 0 keeps the toast until it is closed. */
  readonly ttl: number;
}
