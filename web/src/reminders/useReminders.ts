// The main window's reminder scan and the handling of the answers that come
// back from the toast window and from desktop notifications.
import { useEffect } from "react";
import type { Dictionary } from "../i18n/dictionary";
import { uiText } from "../i18n/language";
import { DAY_MS, formatDate, MINUTE_MS, parseDate } from "../model/dates";
import { expandEvent, expandEvents } from "../model/expansion";
import { occurrenceKey, type Event, type Occurrence } from "../model/records";
import {
  notifyEvent as deliverReminder,
  onNotificationAction as subscribeToAnswers,
  type NotificationActionPayload,
} from "../platform/notifications";
import { dataStore, visibleEvents, type DataState } from "../store/dataStore";
import { showSnackbar as snackbar } from "../ui/snackbars";
import {
  dueReminders,
  LOOK_AHEAD_MIN,
  maxReminderLead,
  reminderLead,
  reminderNotice,
  SCAN_PERIOD_MS,
  SNOOZE_MS,
} from "./reminderRules";

export interface ReminderDeps {
  state(): Pick<DataState, "ready" | "schedules" | "events" | "settings">;
  toggleDone(id: string, date: string, value: boolean): Promise<void>;
  showSnackbar(text: string): void;
  notifyEvent: typeof deliverReminder;
  onNotificationAction: typeof subscribeToAnswers;
  text: Dictionary["notify"];
}

export function defaultReminderDeps(): ReminderDeps {
  return {
    state: () => dataStore.getState(),
    toggleDone: (id, date, value) => dataStore.getState().toggleDone(id, date, value),
    showSnackbar: (text) => snackbar(text),
    notifyEvent: deliverReminder,
    onNotificationAction: subscribeToAnswers,
    text: uiText.notify,
  };
}

/** The occurrence of `event` on `date` as the event stands now, or null when there is none any more. */
function currentOccurrence(event: Event, date: string): Occurrence | null {
  const day = parseDate(date);
  if (Number.isNaN(day.getTime())) return null;
  // A day can be 25 hours long; the date filter keeps the neighbours out.
  const found = expandEvent(event, day, new Date(day.getTime() + DAY_MS + 2 * 60 * MINUTE_MS));
  return found.find((o) => o.date === date) ?? null;
}

// A one-off event's only occurrence, worked out once per record (records are
// immutable), so most events cost two comparisons a scan.
const onceSpans = new WeakMap<Event, readonly [number, number] | null>();
const ALL_TIME = [new Date(-8.64e15), new Date(8.64e15)] as const;

function occursWithin(event: Event, from: Date, to: Date): boolean {
  if (event.recurrence?.kind !== "none") return expandEvent(event, from, to).length > 0;
  let span = onceSpans.get(event);
  if (span === undefined) {
    const o = expandEvent(event, ALL_TIME[0], ALL_TIME[1])[0];
    span = o ? [o.start.getTime(), o.end.getTime()] : null;
    onceSpans.set(event, span);
  }
  if (span === null) return false;
  const [start, end] = span;
  return start < to.getTime() && (end > from.getTime() || start >= from.getTime());
}

/** How long past a scan's own window the events that may be reminded are worked out for. */
export const CANDIDATE_SPAN_MS = 60 * MINUTE_MS;

// The events that have an occurrence in [from, to), for the lists they were
// worked out from: a scan every 15 s then expands only these few instead of
// every recurring event. Every write replaces the lists it changes.
interface Candidates {
  readonly events: readonly Event[];
  readonly schedules: DataState["schedules"];
  readonly defaultLead: number;
  readonly lead: number;
  readonly from: number;
  readonly to: number;
  readonly list: readonly Event[];
}
let candidates: Candidates | null = null;

function candidatesFor(state: Pick<DataState, "schedules" | "events" | "settings">, now: number): Candidates {
  const defaultLead = state.settings.notifyBeforeMin;
  const c = candidates;
  if (
    c !== null &&
    c.events === state.events &&
    c.schedules === state.schedules &&
    c.defaultLead === defaultLead &&
    now >= c.from &&
    now + (c.lead + LOOK_AHEAD_MIN) * MINUTE_MS <= c.to
  ) {
    return c;
  }
  const events = visibleEvents(state);
  const lead = maxReminderLead(events, defaultLead);
  const to = now + (lead + LOOK_AHEAD_MIN) * MINUTE_MS + CANDIDATE_SPAN_MS;
  // Nothing is expanded while no event can be reminded.
  const list =
    lead <= 0
      ? []
      : events.filter(
          (e) => !e.allDay && reminderLead(e, defaultLead) > 0 && occursWithin(e, new Date(now), new Date(to)),
        );
  candidates = { events: state.events, schedules: state.schedules, defaultLead, lead, from: now, to, list };
  return candidates;
}

/** One scan: the occurrences of visible schedules due now, in start order. */
export function dueNow(
  state: Pick<DataState, "schedules" | "events" | "settings">,
  now: number,
  notified: Pick<ReadonlySet<string>, "has">,
): Occurrence[] {
  const { lead, list } = candidatesFor(state, now);
  if (lead <= 0) return [];
  const from = new Date(now);
  const to = new Date(now + (lead + LOOK_AHEAD_MIN) * MINUTE_MS);
  // Few events have anything in the next minutes; ordering only those (by
  // start, then title) spares sorting every title on every scan.
  const near = list.filter((e) => occursWithin(e, from, to));
  return dueReminders(expandEvents(near, from, to), now, state.settings.notifyBeforeMin, notified);
}

/**
 * The occurrences this page has reminded, by key: the scan skips them and a
 * snooze finds them. The program stays in the tray for days, so those dated
 * before yesterday go (they can never be due again); yesterday's stay, for a
 * reminder of the evening snoozed past midnight.
 */
export class RemindedOccurrences {
  private readonly byKey = new Map<string, Occurrence>();
  private keptFrom = "";

  get size(): number {
    return this.byKey.size;
  }
  has(key: string): boolean {
    return this.byKey.has(key);
  }
  get(key: string): Occurrence | undefined {
    return this.byKey.get(key);
  }
  add(occurrence: Occurrence): void {
    this.byKey.set(occurrence.key, occurrence);
  }
  /** Forgets the occurrences dated before the day before `now`'s, once a day. */
  forgetOld(now: Date): void {
    const from = formatDate(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1));
    if (from === this.keptFrom) return;
    this.keptFrom = from;
    for (const [key, o] of this.byKey) if (o.date < from) this.byKey.delete(key);
  }
}

/** Starts the scan, the answer handler and the snoozes; answers the clean-up. */
export function startReminders(
  deps: ReminderDeps = defaultReminderDeps(),
  reminded = new RemindedOccurrences(),
): () => void {
  let stopped = false;

  const send = (occurrence: Occurrence) => {
    reminded.add(occurrence);
    const { schedules, settings } = deps.state();
    const schedule = schedules.find((s) => s.id === occurrence.event.scheduleId);
    const n = reminderNotice(occurrence, schedule, Date.now(), settings.timeFormat, deps.text);
    void deps.notifyEvent(n.title, n.body, n.eventId, n.date, n.labels, n.extras).catch(() => undefined);
  };

  const scan = () => {
    const state = deps.state();
    if (!state.ready) return;
    const now = Date.now();
    reminded.forgetOld(new Date(now));
    for (const o of dueNow(state, now, reminded)) send(o);
  };

  // A snooze comes back only for an occurrence that still exists and is not
  // done by then: the event may have been deleted, the day skipped or marked.
  const resend = (key: string) => {
    const before = reminded.get(key);
    if (!before || stopped) return;
    const event = deps.state().events.find((e) => e.id === before.event.id);
    if (!event || event.done.includes(before.date)) return;
    const now = currentOccurrence(event, before.date);
    if (now) send(now);
  };

  const answer = (p: NotificationActionPayload) => {
    if (!deps.state().events.some((e) => e.id === p.eventId)) return;
    if (p.action === "done") {
      void deps.toggleDone(p.eventId, p.date, true).then(() => deps.showSnackbar(deps.text.markedDone));
    } else if (p.action === "undo") {
      void deps.toggleDone(p.eventId, p.date, false).then(() => deps.showSnackbar(deps.text.unmarked));
    } else if (p.action === "snooze") {
      const key = occurrenceKey(p.eventId, p.date);
      if (reminded.has(key)) setTimeout(() => resend(key), SNOOZE_MS);
    }
  };

  let unsubscribe: (() => void) | null = null;
  void deps
    .onNotificationAction(answer)
    .then((stop) => {
      if (stopped) stop();
      else unsubscribe = stop;
    })
    .catch(() => undefined);
  scan();
  const timer = setInterval(scan, SCAN_PERIOD_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
    unsubscribe?.();
  };
}

/** Mounted once by the main window. */
export function useReminders(): void {
  useEffect(() => startReminders(), []);
}
