// Small facts about an occurrence that several screens draw.
import type { Occurrence } from "../../model/records";

/** True when the occurrence's date is among its event's done marks. */
export function isDone(occ: Occurrence): boolean {
  return Array.isArray(occ.event.done) && occ.event.done.includes(occ.date);
}

/** The first line of a text, trimmed. */
export function firstLine(text: unknown): string {
  return typeof text === "string" ? (text.split(/\r?\n/)[0] ?? "").trim() : "";
}

/** The first line of the occurrence's summary, or "". */
export function summaryLine(occ: Occurrence): string {
  const summaries = occ.event.summaries;
  if (typeof summaries !== "object" || summaries === null || !Object.hasOwn(summaries, occ.date)) return "";
  return firstLine(summaries[occ.date]);
}

/**
 * True when two occurrences show the same thing. A store change re-expands
 * every occurrence into new objects, but an unchanged event stays the very
 * same record, so memoised rows can skip re-rendering.
 */
export function sameOccurrence(a: Occurrence, b: Occurrence): boolean {
  return (
    a === b ||
    (a.event === b.event &&
      a.key === b.key &&
      a.start.getTime() === b.start.getTime() &&
      a.end.getTime() === b.end.getTime())
  );
}
