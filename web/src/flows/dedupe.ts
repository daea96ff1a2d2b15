// The content key of an event and its import identity: what the week copy
// and every import use to tell an event that is already there.
import type { EventDraft } from "../model/records";

type Keyed = Pick<EventDraft, "title" | "start" | "end" | "location"> & { readonly sourceKey?: string | null };

/** Trimmed, lower-cased, inner runs of white space as one space. */
function normalise(text: unknown): string {
  return typeof text === "string" ? text.trim().toLowerCase().replace(/\s+/gu, " ") : "";
}

function raw(text: unknown): string {
  return typeof text === "string" ? text : "";
}

/** "c:" and the normalised title, the stored start and end, and the normalised location. */
export function dedupeKey(event: Keyed): string {
  return `c:${[normalise(event.title), raw(event.start), raw(event.end), normalise(event.location)].join("|")}`;
}

/** The event's `sourceKey` when it has one, else its content key. */
export function sourceKeyOf(event: Keyed): string {
  return typeof event.sourceKey === "string" ? event.sourceKey : dedupeKey(event);
}
