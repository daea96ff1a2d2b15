// Repeat rules: their JSON text, their identity, their shift by days, and the
// checked reading the expansion works from. Stored rules are not validated on
// load, so everything here copes with any JSON value in the rule's place.

import { dayNumberOf, shiftDate } from "./dates";
import type { Event, Recurrence } from "./records";

type Loose = { readonly [key: string]: unknown };

function loose(rule: unknown): Loose {
  return typeof rule === "object" && rule !== null ? (rule as Loose) : {};
}

/**
 * JSON text of a rule with its keys in the order kind, days, interval, until;
 * absent keys are left out and a one-off rule is exactly {"kind":"none"}.
 * Writing one canonical order means two equal rules always give equal texts,
 * however the object that holds them was put together.
 */
export function recurrenceJson(rule: Recurrence): string {
  const r = loose(rule);
  const kind = r.kind === undefined ? "none" : r.kind;
  if (kind === "none") return '{"kind":"none"}';
  const ordered: Record<string, unknown> = { kind };
  if (kind !== "daily" && r.days !== undefined) ordered.days = r.days;
  if (r.interval !== undefined) ordered.interval = r.interval;
  if (r.until !== undefined) ordered.until = r.until;
  return JSON.stringify(ordered);
}

export function sameRule(a: Recurrence, b: Recurrence): boolean {
  return recurrenceJson(a) === recurrenceJson(b);
}

/** True for daily and weekly rules; any other kind is expanded as one-off. */
export function isRecurring(event: Event): boolean {
  const kind = loose(event.recurrence).kind;
  return kind === "daily" || kind === "weekly";
}

export function isWeekday(value: unknown): value is number {
  return Number.isInteger(value) && (value as number) >= 0 && (value as number) <= 6;
}

/** Position of a weekday in a Monday-to-Sunday week (Monday 0 … Sunday 6). */
export function mondayOffset(weekday: number): number {
  return (weekday + 6) % 7;
}

/**
 * The rule as if every occurrence moved n days: `until` moves by n and each
 * weekday turns by n mod 7. One-off rules and n = 0 give the very argument.
 * Entries of `days` that are no weekday stay as they were (they are ignored
 * by the expansion either way).
 */
export function shiftRecurrence(rule: Recurrence, n: number): Recurrence {
  if (n === 0 || !isRecurringRule(rule)) return rule;
  const until = rule.until === undefined ? {} : { until: shiftDate(rule.until, n) };
  if (rule.kind === "daily") return { kind: "daily", interval: rule.interval, ...until };
  const r = ((n % 7) + 7) % 7;
  const days = Array.isArray(rule.days) ? rule.days.map((d) => (isWeekday(d) ? (d + r) % 7 : d)) : rule.days;
  return { kind: "weekly", days, interval: rule.interval, ...until };
}

function isRecurringRule(rule: Recurrence): rule is Exclude<Recurrence, { kind: "none" }> {
  const kind = loose(rule).kind;
  return kind === "daily" || kind === "weekly";
}

/** A rule as the expansion reads it. */
export type RuleShape =
  | { readonly kind: "once" }
  | { readonly kind: "daily"; readonly step: number; readonly untilDay: number }
  | {
      readonly kind: "weekly";
      readonly step: number;
      readonly untilDay: number;
      /** Distinct Monday-based offsets (Monday 0 … Sunday 6), ascending. */
      readonly offsets: readonly number[];
    };

const ONCE: RuleShape = { kind: "once" };

/**
 * Reads a stored rule: an interval that is missing, not a number or below 1
 * counts as 1 (a fraction by its whole part); an unreadable `until` is
 * ignored; weekdays out of range are skipped; a weekly rule without any
 * weekday, like any unknown kind, yields the event's own start only.
 * `untilDay` is a day number, Infinity when the rule has no end.
 */
export function readRule(rule: unknown): RuleShape {
  const r = loose(rule);
  if (r.kind !== "daily" && r.kind !== "weekly") return ONCE;
  const interval = typeof r.interval === "number" && Number.isFinite(r.interval) ? r.interval : 1;
  const step = Math.max(1, Math.floor(interval));
  const until = typeof r.until === "string" ? dayNumberOf(r.until) : Number.NaN;
  const untilDay = Number.isNaN(until) ? Number.POSITIVE_INFINITY : until;
  if (r.kind === "daily") return { kind: "daily", step, untilDay };
  const days = Array.isArray(r.days) ? r.days.filter(isWeekday) : [];
  const offsets = [...new Set(days.map(mondayOffset))].sort((a, b) => a - b);
  if (offsets.length === 0) return ONCE;
  return { kind: "weekly", step, untilDay, offsets };
}
