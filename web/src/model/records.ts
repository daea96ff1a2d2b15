// The records the whole page works on. They are immutable values: a change
// makes a new record, and screens, undo and diffs compare them by identity.

/** A calendar layer. */
export interface Schedule {
  readonly id: string;
  readonly name: string;
  /** "#" and six hexadecimal digits. */
  readonly color: string;
  /** One emoji, or empty. */
  readonly icon: string;
  readonly visible: boolean;
  readonly position: number;
  readonly createdAt: string;
}

/**
 * The repeat rule of an event. Key order is part of the rule's identity:
 * `recurrenceJson` always writes kind, days, interval, until.
 */
export type Recurrence =
  | { readonly kind: "none" }
  | { readonly kind: "daily"; readonly interval: number; readonly until?: string }
  | {
      readonly kind: "weekly";
      /** 0 = Sunday … 6 = Saturday; any order, repeats ignored. */
      readonly days: readonly number[];
      readonly interval: number;
      readonly until?: string;
    };

export interface Event {
  readonly id: string;
  readonly scheduleId: string;
  readonly title: string;
  /** Local wall-clock "yyyy-MM-dd'T'HH:mm" of the first occurrence. */
  readonly start: string;
  readonly end: string;
  readonly allDay: boolean;
  readonly recurrence: Recurrence;
  readonly location: string;
  readonly note: string;
  readonly url: string;
  readonly tags: readonly string[];
  /** Date texts of skipped occurrences, ascending. */
  readonly exceptions: readonly string[];
  /** Date texts of occurrences marked done, ascending. */
  readonly done: readonly string[];
  /** Date text → summary of that occurrence. */
  readonly summaries: Readonly<Record<string, string>>;
  /** Reminder lead in minutes; null: the `notifyBeforeMin` setting applies. */
  readonly remindMin: number | null;
  /** Identity of an imported event; null for events made here and copies. */
  readonly sourceKey: string | null;
  readonly createdAt: string;
  readonly updatedAt: string;
}

/** An event not yet stamped with an id and time stamps. */
export type EventDraft = Omit<Event, "id" | "createdAt" | "updatedAt">;

/** A one-off draft with nothing but its schedule and times set; `fields` fill the rest. */
export function eventDraft(fields: Pick<EventDraft, "scheduleId" | "start" | "end"> & Partial<EventDraft>): EventDraft {
  return {
    title: "",
    allDay: false,
    recurrence: { kind: "none" },
    location: "",
    note: "",
    url: "",
    tags: [],
    exceptions: [],
    done: [],
    summaries: {},
    remindMin: null,
    sourceKey: null,
    ...fields,
  };
}

/** One dated instance of an event; computed, never stored. */
export interface Occurrence {
  /** Event id, ":" and the occurrence's date text. */
  readonly key: string;
  /** The very record it comes from. */
  readonly event: Event;
  readonly date: string;
  readonly start: Date;
  readonly end: Date;
}

export interface Link {
  readonly id: string;
  readonly title: string;
  readonly url: string;
  readonly scheduleId: string | null;
  readonly position: number;
  readonly createdAt: string;
}

export interface Note {
  readonly id: string;
  readonly title: string;
  readonly scheduleId: string | null;
  /** JSON text of the note document; empty by default. */
  readonly content: string;
  readonly createdAt: string;
  readonly updatedAt: string;
}

export interface Template {
  readonly id: string;
  readonly name: string;
  readonly title: string;
  readonly durationMin: number;
  readonly scheduleId: string | null;
  readonly location: string;
  readonly url: string;
  readonly tags: readonly string[];
  readonly note: string;
  readonly remindMin: number | null;
}

export interface Settings {
  readonly theme: string;
  readonly weekStart: number;
  readonly timeFormat: string;
  readonly notifyBeforeMin: number;
  readonly notifyStyle: string;
  readonly toastSeconds: number;
  readonly autostart: boolean;
  readonly trayMode: boolean;
  readonly globalShortcut: string;
  readonly dailyDigest: boolean;
  readonly dayStartHour: number;
  readonly dayEndHour: number;
  readonly hideWeekends: boolean;
  readonly widgetSize: string;
  readonly widgetOpacity: number;
  readonly widgetClickThrough: boolean;
  readonly widgetFade: boolean;
  readonly tagColors: Readonly<Record<string, string>>;
  readonly language: string;
  readonly templates: readonly Template[];
  readonly focusWork: number;
  readonly focusBreak: number;
}

export type SettingsKey = keyof Settings;

export const defaultSettings: Settings = Object.freeze({
  theme: "system",
  weekStart: 1,
  timeFormat: "24",
  notifyBeforeMin: 10,
  notifyStyle: "trelvik",
  toastSeconds: 10,
  autostart: false,
  trayMode: true,
  globalShortcut: "Ctrl+Alt+S",
  dailyDigest: true,
  dayStartHour: 0,
  dayEndHour: 24,
  hideWeekends: false,
  widgetSize: "m",
  widgetOpacity: 100,
  widgetClickThrough: false,
  widgetFade: true,
  tagColors: Object.freeze({}),
  language: "ru",
  templates: Object.freeze([]),
  focusWork: 25,
  focusBreak: 5,
});

/** The 22 settings keys in their stored order. */
export const SETTINGS_KEYS: readonly SettingsKey[] = Object.freeze(Object.keys(defaultSettings) as SettingsKey[]);

/** The whole data of one user. */
export interface DataSet {
  readonly schedules: readonly Schedule[];
  readonly events: readonly Event[];
  readonly links: readonly Link[];
  readonly notes: readonly Note[];
  readonly settings: Settings;
}

export function occurrenceKey(eventId: string, date: string): string {
  return `${eventId}:${date}`;
}
