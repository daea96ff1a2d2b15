// The editor's flat model of one event and its way back to event fields.
import { timeMinutes, timeText } from "../model/clockTimes";
import { DAY_MS, MINUTE_MS, dayNumberOf, wallClockText, weekdayOfDay } from "../model/dates";
import { firstOccurrenceShift } from "../model/expansion";
import type { EventDraft, Recurrence, Schedule, Template } from "../model/records";
import { isWeekday } from "../model/recurrence";

export type RepeatKind = "none" | "weekly" | "daily";

export interface EditorForm {
  readonly title: string;
  /** "yyyy-MM-dd": the event's day (the series' first day when a series is edited). */
  readonly date: string;
  readonly startTime: string;
  readonly endTime: string;
  readonly allDay: boolean;
  readonly scheduleId: string;
  readonly repeat: RepeatKind;
  /** Weekly days, in the order they were switched on. */
  readonly days: readonly number[];
  readonly interval: number;
  /** "yyyy-MM-dd" or "" for no end. */
  readonly until: string;
  readonly location: string;
  readonly url: string;
  readonly note: string;
  readonly tags: readonly string[];
  /** -1: as in the settings; 0: no reminder; else the lead in minutes. */
  readonly remind: number;
  /**
   * Calendar days from the start's day to the end's day. The form shows one
   * day and two times; an event that spans several days (imported or dragged)
   * keeps its span while its times and all day are left alone, so changing
   * its title does not cut it to its first day.
   */
  readonly spanDays: number;
}

/**
 * The form with a change applied. Once a time or all day changes, the stored
 * span no longer means anything: the form is one day again, and the end moves
 * to the next day only when it is not after the start.
 */
export function patchForm(form: EditorForm, patch: Partial<EditorForm>): EditorForm {
  const next = { ...form, ...patch };
  const retimed = next.startTime !== form.startTime || next.endTime !== form.endTime || next.allDay !== form.allDay;
  return retimed && next.spanDays !== 0 ? { ...next, spanDays: 0 } : next;
}

function rule(value: unknown): { kind: RepeatKind; days: number[]; interval: number; until: string } {
  const r = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const kind: RepeatKind = r.kind === "weekly" || r.kind === "daily" ? r.kind : "none";
  const interval =
    typeof r.interval === "number" && Number.isFinite(r.interval) && r.interval >= 1 ? Math.floor(r.interval) : 1;
  return {
    kind,
    days: Array.isArray(r.days) ? [...new Set(r.days.filter(isWeekday))] : [],
    interval: kind === "none" ? 1 : interval,
    until: kind !== "none" && typeof r.until === "string" ? r.until : "",
  };
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** Weekday (0 Sunday) of a date text; Monday when it names no day. */
export function weekdayOf(date: string): number {
  const day = dayNumberOf(date);
  return Number.isNaN(day) ? 1 : weekdayOfDay(day);
}

export function eventToForm(draft: EventDraft, schedules: readonly Schedule[]): EditorForm {
  const start = text(draft.start);
  const end = text(draft.end);
  const date = start.slice(0, 10);
  const r = rule(draft.recurrence);
  const span = dayNumberOf(end.slice(0, 10)) - dayNumberOf(date);
  return {
    title: text(draft.title),
    date,
    startTime: start.slice(11, 16),
    endTime: end.slice(11, 16),
    allDay: draft.allDay === true,
    scheduleId: text(draft.scheduleId) || schedules[0]?.id || "",
    repeat: r.kind,
    days: r.kind === "weekly" ? r.days : [weekdayOf(date)],
    interval: r.interval,
    until: r.until,
    location: text(draft.location),
    url: text(draft.url),
    note: text(draft.note),
    tags: Array.isArray(draft.tags) ? draft.tags.filter((t): t is string => typeof t === "string") : [],
    remind: typeof draft.remindMin === "number" && Number.isFinite(draft.remindMin) ? draft.remindMin : -1,
    spanDays: Number.isFinite(span) && span > 0 ? span : 0,
  };
}

/** The optional fields start shown when the draft uses one of them. */
export function hasOptionalFields(draft: EventDraft): boolean {
  return text(draft.url) !== "" || (Array.isArray(draft.tags) && draft.tags.length > 0) || text(draft.note) !== "";
}

/** True when the date and the times name a real day and real times. */
export function formTimesValid(form: EditorForm): boolean {
  if (Number.isNaN(dayNumberOf(form.date))) return false;
  return form.allDay || (timeMinutes(form.startTime) !== null && timeMinutes(form.endTime) !== null);
}

/** Start and end as wall-clock milliseconds; null while the form's date or times are no real ones. */
function formSpan(form: EditorForm): { start: number; end: number } | null {
  if (!formTimesValid(form)) return null;
  const day = dayNumberOf(form.date) * DAY_MS;
  const startMin = form.allDay ? 0 : (timeMinutes(form.startTime) ?? 0);
  const endMin = form.allDay ? 23 * 60 + 59 : (timeMinutes(form.endTime) ?? 0);
  const start = day + startMin * MINUTE_MS;
  let end = day + form.spanDays * DAY_MS + endMin * MINUTE_MS;
  // 23:00 to 01:00 lasts two hours; equal times make a 24-hour event.
  if (!form.allDay && end <= start) end += DAY_MS;
  return { start, end };
}

export function formRule(form: EditorForm): Recurrence {
  const interval = Number.isFinite(form.interval) ? Math.max(1, Math.floor(form.interval)) : 1;
  const until = form.until === "" ? {} : { until: form.until };
  if (form.repeat === "weekly") {
    const days = form.days.length > 0 ? [...form.days] : [weekdayOf(form.date)];
    return { kind: "weekly", days, interval, ...until };
  }
  if (form.repeat === "daily") return { kind: "daily", interval, ...until };
  return { kind: "none" };
}

/** The event fields the form describes; every other field of the draft passes through. */
export function formToEvent(form: EditorForm, draft: EventDraft): EventDraft {
  const span = formSpan(form);
  return {
    ...draft,
    title: form.title.trim(),
    // A form whose date or times are no real ones is never saved; it keeps the draft's texts.
    start: span ? wallClockText(span.start) : draft.start,
    end: span ? wallClockText(span.end) : draft.end,
    allDay: form.allDay,
    scheduleId: form.scheduleId,
    recurrence: formRule(form),
    location: form.location.trim(),
    url: form.url.trim(),
    tags: form.tags,
    note: form.note,
    remindMin: form.remind < 0 ? null : form.remind,
  };
}

/** Minutes the form lasts; null for an all-day form or one whose times are no real ones. */
export function formDurationMin(form: EditorForm): number | null {
  if (form.allDay) return null;
  const span = formSpan(form);
  return span ? (span.end - span.start) / MINUTE_MS : null;
}

/**
 * The start and end the conflict preview checks, as moments: a series' first
 * occurrence, which need not fall on the form's date (a Friday start with only
 * Saturday chosen); null when there is nothing to check or the series has no
 * occurrence at all.
 */
export function formMoments(form: EditorForm, draft: EventDraft): { start: Date; end: Date } | null {
  if (form.allDay || form.date === "") return null;
  const span = formSpan(form);
  if (!span) return null;
  const fields = formToEvent(form, draft);
  const shift = firstOccurrenceShift({ ...fields, id: "", createdAt: "", updatedAt: "" });
  if (shift === null) return null;
  const moment = (ms: number) => {
    const t = new Date(ms + shift * DAY_MS);
    return new Date(t.getUTCFullYear(), t.getUTCMonth(), t.getUTCDate(), t.getUTCHours(), t.getUTCMinutes());
  };
  return { start: moment(span.start), end: moment(span.end) };
}

export function applyTemplateToForm(form: EditorForm, template: Template): EditorForm {
  const startMin = timeMinutes(form.startTime) ?? 0;
  const duration =
    typeof template.durationMin === "number" && template.durationMin > 0 ? Math.round(template.durationMin) : 60;
  return {
    ...form,
    title: text(template.title),
    scheduleId: template.scheduleId ?? form.scheduleId,
    location: text(template.location),
    url: text(template.url),
    tags: Array.isArray(template.tags) ? template.tags : [],
    note: text(template.note),
    remind: typeof template.remindMin === "number" ? template.remindMin : -1,
    endTime: timeText(startMin + duration),
    spanDays: Math.floor((startMin + duration) / 1440),
  };
}

export type ValidationKey = "needSchedule" | "needTitle" | "badTimes" | null;

/** The message that blocks saving: no schedule at all wins over an empty title, which wins over unreadable times. */
export function validationKey(form: EditorForm, scheduleCount: number): ValidationKey {
  if (scheduleCount === 0) return "needSchedule";
  if (form.title.trim() === "") return "needTitle";
  if (!formTimesValid(form)) return "badTimes";
  return null;
}

/** The template a form saves as; `id` is the existing template of that name, if any. */
export function templateFromForm(
  form: EditorForm,
  draft: EventDraft,
  templates: readonly Template[],
): Omit<Template, "id"> & { id?: string } {
  const fields = formToEvent(form, draft);
  const name = fields.title;
  const existing = templates.find((t) => t.name === name);
  return {
    ...(existing ? { id: existing.id } : {}),
    name,
    title: name,
    durationMin: form.allDay ? 60 : (formDurationMin(form) ?? 60),
    scheduleId: fields.scheduleId === "" ? null : fields.scheduleId,
    location: fields.location,
    url: fields.url,
    tags: fields.tags,
    note: fields.note,
    remindMin: fields.remindMin,
  };
}
