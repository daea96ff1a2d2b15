// Every notice the page gives outside its own windows: reminders with done
// and snooze, plain notices and update offers. The order of delivery is the
// program's own toast window (style "trelvik"), then a desktop notification
// with buttons (reminders only), then a plain notification.
import { newId } from "../model/ids";
import {
  emitEvent,
  listenEvent,
  NOTIFICATION_ACTION,
  notifyWithActions,
  showNotification,
  showToast,
  TOAST_EVENT,
  UPDATE_INSTALL,
} from "./bridge";
import type { ToastAction, ToastPayload, ToastUpdateLabels } from "./toastPayload";

export type NotificationAction = "done" | "snooze" | "undo";

export interface NotificationActionPayload {
  readonly action: NotificationAction;
  readonly eventId: string;
  readonly date: string;
}

export interface NotificationPrefs {
  /** "trelvik": the own toast window; "system": desktop notifications. */
  readonly style: string;
  readonly theme: "dark" | "light";
  /** Toast life in seconds; 0 = until closed. */
  readonly seconds: number;
}

export interface ReminderLabels {
  readonly done: string;
  readonly snooze: string;
  readonly undo: string;
  readonly marked: string;
}

export interface ReminderExtras {
  readonly color?: string;
  readonly icon?: string;
  readonly details?: readonly string[];
  /** The own toast's body instead of the main body. */
  readonly toastBody?: string;
  /** Shorter done and snooze labels for the own toast. */
  readonly toastLabels?: { readonly done?: string; readonly snooze?: string };
}

export type PartialToast = Partial<ToastPayload> & Pick<ToastPayload, "title" | "body">;

const DEFAULT_PREFS: NotificationPrefs = Object.freeze({ style: "system", theme: "dark", seconds: 10 });

let prefsGetter: () => NotificationPrefs = () => DEFAULT_PREFS;

/** The getter is asked afresh for every notice, so a settings change applies to the next one. */
export function configureNotifications(getter: () => NotificationPrefs): void {
  prefsGetter = getter;
}

function ownStyle(): boolean {
  return prefsGetter().style === "trelvik";
}

/** True when the host queued the toast; false on any error. */
export async function showOwnToast(partial: PartialToast): Promise<boolean> {
  try {
    const p = prefsGetter();
    const toast: ToastPayload = { ...partial, id: newId(), theme: p.theme, ttl: p.seconds * 1000 };
    await showToast(toast);
    return true;
  } catch {
    return false;
  }
}

// Notices are fire-and-forget: a failed last step is dropped here, so no
// caller leaves an unhandled rejection behind.
async function lastResort(title: string, body: string): Promise<void> {
  await showNotification(title, body).catch(() => undefined);
}

export async function notify(title: string, body: string): Promise<void> {
  if (ownStyle() && (await showOwnToast({ title, body }))) return;
  await lastResort(title, body);
}

/** The update notice; without labels (nothing to install from here) a toast without buttons. */
export async function notifyUpdate(title: string, body: string, labels: ToastUpdateLabels | null): Promise<void> {
  const look = { title, body, icon: "✦", color: "#c4b5fd" };
  if (ownStyle() && (await showOwnToast(labels ? { ...look, update: labels } : look))) return;
  await lastResort(title, body);
}

export async function notifyEvent(
  title: string,
  body: string,
  eventId: string,
  date: string,
  labels: ReminderLabels,
  extras: ReminderExtras = {},
): Promise<void> {
  const { toastBody, toastLabels, ...rest } = extras;
  if (ownStyle()) {
    const action: ToastAction = { eventId, date, ...labels, ...definedOnly(toastLabels) };
    if (await showOwnToast({ title, body: toastBody ?? body, ...rest, action })) return;
  }
  try {
    await notifyWithActions({ title, body, eventId, date, doneLabel: labels.done, snoozeLabel: labels.snooze });
    return;
  } catch {
    // No server with buttons: the plain notification below.
  }
  await lastResort(title, body);
}

function definedOnly(labels: ReminderExtras["toastLabels"]): Partial<Pick<ToastAction, "done" | "snooze">> {
  const out: { done?: string; snooze?: string } = {};
  if (labels?.done !== undefined) out.done = labels.done;
  if (labels?.snooze !== undefined) out.snooze = labels.snooze;
  return out;
}

/** Answers from the toast window and desktop notifications; answers the unsubscribe. */
export function onNotificationAction(callback: (payload: NotificationActionPayload) => void): Promise<() => void> {
  return listenEvent<NotificationActionPayload>(NOTIFICATION_ACTION, callback);
}

/** The host's nudge to the toast window that its queue has values; answers the unsubscribe. */
export function onToastsQueued(callback: () => void): Promise<() => void> {
  return listenEvent(TOAST_EVENT, () => callback());
}

// Answers of the toast window leave it as events: not awaited, and a
// failure is dropped (the toast has already changed).
function emitAndForget(event: string, payload: unknown): void {
  void emitEvent(event, payload).catch(() => undefined);
}

export function emitNotificationAction(payload: NotificationActionPayload): void {
  emitAndForget(NOTIFICATION_ACTION, payload);
}

export function emitUpdateInstall(): void {
  emitAndForget(UPDATE_INSTALL, null);
}
