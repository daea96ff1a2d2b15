// What the command palette lists for a query: commands, links, events, notes
// and summaries, each group in its own order and capped. Pure: the actions
// are descriptions that `runPaletteCommand` carries out.
import { format } from "date-fns";
import { dateLocale, uiText } from "../../i18n/language";
import { formatTime, parseDate } from "../../model/dates";
import { displayHost } from "../../model/links";
import type { Event, Link, Note, Schedule, Template } from "../../model/records";
import { notePlainText, parseNoteContent } from "../../notes/noteDocument";
import { summaryDateOf } from "../../notes/summaries";
import type { ViewId } from "../../ui/uiStore";
import { orderByNextOccurrence } from "./nextOccurrences";

export type PaletteGroup = "actions" | "links" | "events" | "notes" | "summaries";

export type PaletteCommand =
  | { readonly kind: "newEvent" }
  | { readonly kind: "go"; readonly view: ViewId; readonly cursor?: Date }
  | { readonly kind: "undo" }
  | { readonly kind: "freeTime" }
  | { readonly kind: "copyWeek" }
  | { readonly kind: "template"; readonly template: Template }
  | { readonly kind: "newSchedule" }
  | { readonly kind: "paste" }
  | { readonly kind: "backup" }
  | { readonly kind: "toggleTheme" }
  | { readonly kind: "widget" }
  | { readonly kind: "link"; readonly url: string }
  | { readonly kind: "event"; readonly event: Event; readonly date: string | null; readonly cursor: Date }
  | { readonly kind: "note"; readonly id: string }
  | { readonly kind: "summary"; readonly event: Event; readonly date: string; readonly cursor: Date | null };

export interface PaletteItem {
  readonly id: string;
  readonly group: PaletteGroup;
  readonly label: string;
  readonly hint?: string;
  /** The hint in the quieter text colour (a past event). */
  readonly hintSubtle?: boolean;
  /** A schedule colour for events; commands take their icon by id. */
  readonly color?: string;
  readonly keywords?: string;
  readonly command: PaletteCommand;
}

export interface PaletteData {
  readonly events: readonly Event[];
  readonly schedules: readonly Schedule[];
  readonly links: readonly Link[];
  readonly notes: readonly Note[];
  readonly timeFormat: string;
  readonly templates: readonly Template[];
}

export interface PaletteEnv {
  readonly now: Date;
}

export const LINK_CAP = 10;
export const EVENT_CAP = 30;
export const NOTE_CAP = 8;
export const SUMMARY_CAP = 10;
export const SUMMARY_CUT = 80;
const MISSING_SCHEDULE_COLOR = "#7a7a7a";
/** Blank queries list the first six commands only. */
const BLANK_COUNT = 6;

function commands(data: PaletteData, now: Date): PaletteItem[] {
  const p = uiText.palette;
  const action = (
    id: string,
    label: string,
    command: PaletteCommand,
    hint?: string,
    keywords?: string,
  ): PaletteItem => ({
    id,
    group: "actions",
    label,
    command,
    ...(hint !== undefined && { hint }),
    ...(keywords !== undefined && { keywords }),
  });
  return [
    action("new", p.newEvent, { kind: "newEvent" }, "Ctrl N"),
    action("home", p.goHome, { kind: "go", view: "home" }, "0", "главная дашборд home"),
    action("today", p.goToday, { kind: "go", view: "today", cursor: now }, "1"),
    action("week", p.goWeek, { kind: "go", view: "week" }, "2"),
    action("month", p.goMonth, { kind: "go", view: "month" }, "3"),
    action("links", p.goLinks, { kind: "go", view: "links" }, "5", "url zoom"),
    action("agenda", p.goAgenda, { kind: "go", view: "agenda" }, "4", "список повестка"),
    action("stats", p.goStats, { kind: "go", view: "stats" }, "6", "часы прогресс"),
    action("undo", uiText.keys.undo, { kind: "undo" }, "Ctrl Z", "отмена"),
    action("notes", p.goNotes, { kind: "go", view: "notes" }, "7", "конспект заметки notes tiptap"),
    action("free", p.freeTime, { kind: "freeTime" }, undefined, "окно слот free slot"),
    action("copyweek", uiText.copyWeek.action, { kind: "copyWeek" }, undefined, "неделя copy week"),
    ...data.templates.map((t) =>
      action(
        `tpl:${t.id}`,
        uiText.tpl.newFrom(t.name),
        { kind: "template", template: t },
        undefined,
        `шаблон template ${p.templates}`,
      ),
    ),
    action("schedules", p.goSchedules, { kind: "go", view: "schedules" }),
    action("newSchedule", p.newSchedule, { kind: "newSchedule" }),
    action("import", p.goImport, { kind: "go", view: "import" }, undefined, "экспорт ics csv xlsx"),
    action("paste", p.paste, { kind: "paste" }, undefined, "excel google sheets"),
    action("backup", p.backup, { kind: "backup" }, undefined, "json"),
    action("theme", p.toggleTheme, { kind: "toggleTheme" }, undefined, "тёмная светлая dark light"),
    action("widget", p.widget, { kind: "widget" }),
    action("settings", p.goSettings, { kind: "go", view: "settings" }),
  ];
}

const has = (text: string | null | undefined, q: string) => typeof text === "string" && text.toLowerCase().includes(q);

// Plain texts of note records, kept while the record lives: notes are immutable values.
const noteTexts = new WeakMap<Note, string>();
function noteText(note: Note): string {
  let text = noteTexts.get(note);
  if (text === undefined) {
    text = notePlainText(parseNoteContent(note.content)).toLowerCase();
    noteTexts.set(note, text);
  }
  return text;
}

interface EventText {
  /** Title, location, note and tags, lower-cased, apart by a character no query holds. */
  readonly haystack: string;
  /** Summary keys with their texts, lower-cased beside. */
  readonly summaries: readonly (readonly [key: string, text: string, lower: string])[];
}

// Lower-cased texts per event record: a keystroke then only searches.
const eventTexts = new WeakMap<Event, EventText>();
const str = (v: unknown) => (typeof v === "string" ? v.toLowerCase() : "");

function eventText(e: Event): EventText {
  let t = eventTexts.get(e);
  if (t === undefined) {
    const tags = Array.isArray(e.tags) ? e.tags.map(str) : [];
    t = {
      haystack: [str(e.title), str(e.location), str(e.note), ...tags].join("\u0000"),
      summaries: Object.entries(e.summaries ?? {})
        .filter((entry): entry is [string, string] => typeof entry[1] === "string")
        .map(([key, text]) => [key, text, text.toLowerCase()] as const),
    };
    eventTexts.set(e, t);
  }
  return t;
}

function eventMatches(e: Event, q: string): boolean {
  return !q.includes("\u0000") && eventText(e).haystack.includes(q);
}

/** Queries whose matches are kept, over one list of events. */
const REMEMBERED_QUERIES = 32;

// The events matched by recent queries, for the list they were searched in.
let matched: { readonly events: readonly Event[]; readonly byQuery: Map<string, readonly Event[]> } | null = null;

/**
 * The events that match the query, in list order. Whatever a longer query
 * matches also matches any part of it, so typing on searches only what the
 * query before it matched.
 */
function matchingEvents(events: readonly Event[], q: string): readonly Event[] {
  if (matched === null || matched.events !== events) matched = { events, byQuery: new Map() };
  const { byQuery } = matched;
  const hit = byQuery.get(q);
  if (hit) return hit;
  let from = events;
  for (const [part, list] of byQuery) if (list.length < from.length && q.includes(part)) from = list;
  const found = from.filter((e) => eventMatches(e, q));
  if (byQuery.size >= REMEMBERED_QUERIES) byQuery.delete(byQuery.keys().next().value as string);
  byQuery.set(q, found);
  return found;
}

// The events of a list that hold summaries: most hold none, and each keystroke searches them.
const summarised = new WeakMap<readonly Event[], readonly Event[]>();

function withSummaries(events: readonly Event[]): readonly Event[] {
  let list = summarised.get(events);
  if (list === undefined) {
    list = events.filter((e) => eventText(e).summaries.length > 0);
    summarised.set(events, list);
  }
  return list;
}

function dayOf(date: string): Date | null {
  const day = parseDate(date);
  return Number.isNaN(day.getTime()) ? null : day;
}

/** The palette's list for the query; blank gives the first six commands. */
export function buildPaletteItems(query: string, data: PaletteData, env: PaletteEnv): PaletteItem[] {
  const q = query.trim().toLowerCase();
  const all = commands(data, env.now);
  if (q === "") return all.slice(0, BLANK_COUNT);

  const items: PaletteItem[] = all.filter((c) => has(c.label, q) || has(c.keywords, q));

  for (const link of data.links.filter((l) => has(l.title, q) || has(l.url, q)).slice(0, LINK_CAP)) {
    items.push({
      id: `ln:${link.id}`,
      group: "links",
      label: link.title,
      hint: displayHost(link.url),
      command: { kind: "link", url: link.url },
    });
  }

  const colors = new Map(data.schedules.map((s) => [s.id, s.color]));
  for (const { event, next, moment } of orderByNextOccurrence(matchingEvents(data.events, q), env.now, EVENT_CAP)) {
    const when = Number.isNaN(moment.getTime())
      ? ""
      : `${format(moment, "d MMM, EEEEEE", { locale: dateLocale })} · ${formatTime(moment, data.timeFormat)}`;
    items.push({
      id: `ev:${event.id}`,
      group: "events",
      label: event.title,
      color: colors.get(event.scheduleId) ?? MISSING_SCHEDULE_COLOR,
      hint: next ? when : `${when} · ${uiText.palette.past}`,
      hintSubtle: next === null,
      command: { kind: "event", event, date: next?.date ?? null, cursor: moment },
    });
  }

  for (const note of data.notes.filter((n) => has(n.title, q) || noteText(n).includes(q)).slice(0, NOTE_CAP)) {
    items.push({
      id: `nt:${note.id}`,
      group: "notes",
      label: note.title || uiText.notes.untitled,
      command: { kind: "note", id: note.id },
    });
  }

  const summaries: { event: Event; date: string; text: string }[] = [];
  for (const event of withSummaries(data.events)) {
    for (const [key, text, lower] of eventText(event).summaries) {
      if (lower.includes(q)) summaries.push({ event, date: summaryDateOf(key), text });
    }
  }
  summaries.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
  const seen = new Set<string>();
  for (const s of summaries) {
    if (seen.size === SUMMARY_CAP) break;
    // Two keys of one event can name the same date (an occurrence key and a plain date from a backup).
    const id = `sm:${s.event.id}:${s.date}`;
    if (seen.has(id)) continue;
    seen.add(id);
    const day = dayOf(s.date);
    const text = [...s.text.replace(/\s+/g, " ")].slice(0, SUMMARY_CUT).join("");
    items.push({
      id,
      group: "summaries",
      label: `${s.event.title} — ${text}`,
      // A date that is not one (data read from a backup) shows as it is and moves no cursor.
      hint: day ? format(day, "d MMM", { locale: dateLocale }) : s.date,
      command: { kind: "summary", event: s.event, date: s.date, cursor: day },
    });
  }
  return items;
}

/** The heading of each group, in the list's order. */
export function groupTitle(group: PaletteGroup): string {
  switch (group) {
    case "actions":
      return uiText.palette.actions;
    case "links":
      return uiText.palette.links;
    case "events":
      return uiText.palette.events;
    case "notes":
      return uiText.notes.title;
    case "summaries":
      return uiText.palette.summaries;
  }
}
