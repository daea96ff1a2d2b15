// Occurrence summaries written in the event editor, as notes see them.
import type { Event } from "../model/records";
import type { NoteNode } from "./noteDocument";

export interface SummaryEntry {
  readonly eventId: string;
  readonly title: string;
  /** "yyyy-MM-dd", or whatever followed the key's last colon in data read from a backup. */
  readonly date: string;
  /** The summary, trimmed. */
  readonly text: string;
}

/** The date part of a summary key: what follows its last colon, or the whole key. */
export function summaryDateOf(key: string): string {
  const colon = key.lastIndexOf(":");
  return colon < 0 ? key : key.slice(colon + 1);
}

/** Every non-blank summary of the events (of one schedule when an id is given), by date, then title. */
export function collectSummaries(events: readonly Event[], scheduleId: string | null): SummaryEntry[] {
  const entries: SummaryEntry[] = [];
  for (const event of events) {
    if (scheduleId !== null && event.scheduleId !== scheduleId) continue;
    for (const [key, value] of Object.entries(event.summaries ?? {})) {
      const text = typeof value === "string" ? value.trim() : "";
      if (text !== "") entries.push({ eventId: event.id, title: event.title, date: summaryDateOf(key), text });
    }
  }
  return entries.sort((a, b) => a.date.localeCompare(b.date) || a.title.localeCompare(b.title));
}

/** True when at least one event has a summary that is not blank. */
export function hasSummaries(events: readonly Event[]): boolean {
  return events.some((e) => Object.values(e.summaries ?? {}).some((t) => typeof t === "string" && t.trim() !== ""));
}

/** Editor blocks for the entries: a level-3 heading "date · title", then a paragraph per line. */
export function summaryBlocks(entries: readonly SummaryEntry[], formatDate: (date: string) => string): NoteNode[] {
  const blocks: NoteNode[] = [];
  for (const entry of entries) {
    blocks.push({
      type: "heading",
      attrs: { level: 3 },
      content: [{ type: "text", text: `${formatDate(entry.date)} · ${entry.title}` }],
    });
    for (const line of entry.text.split(/(?:\r?\n)+/)) {
      blocks.push(line === "" ? { type: "paragraph" } : { type: "paragraph", content: [{ type: "text", text: line }] });
    }
  }
  return blocks;
}
