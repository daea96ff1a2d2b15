// The list of the notes screen as plain functions.
import type { Note } from "../../model/records";
import { notePlainText, parseNoteContent } from "../../notes/noteDocument";

/** Newest first by the update stamp's text. */
export function sortNotes(notes: readonly Note[]): Note[] {
  return [...notes].sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
}

/** Whether the note's title or text holds the query (already trimmed and lower-cased); '' matches all. */
export function noteMatches(note: Note, query: string): boolean {
  if (query === "") return true;
  return (
    note.title.toLowerCase().includes(query) ||
    notePlainText(parseNoteContent(note.content)).toLowerCase().includes(query)
  );
}

/** The stored choice when it still exists, else the newest note. */
export function selectedNote(sorted: readonly Note[], storedId: string | null): Note | null {
  return sorted.find((n) => n.id === storedId) ?? sorted[0] ?? null;
}
