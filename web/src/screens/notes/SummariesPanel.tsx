import type { Editor } from "@tiptap/core";
import { Plus } from "lucide-react";
import { useMemo } from "react";
import { uiText } from "../../i18n/language";
import type { Event } from "../../model/records";
import { editorContent } from "../../notes/editorExtensions";
import { collectSummaries, summaryBlocks, type SummaryEntry } from "../../notes/summaries";
import { Button } from "../../ui/kit/Button";
import { summaryDate } from "./noteDates";

const headingDate = (date: string) => summaryDate(date, "d MMMM yyyy");

/** Inserts the blocks of the entries at the cursor. */
export function insertSummaries(editor: Editor, entries: readonly SummaryEntry[]): void {
  editor
    .chain()
    .focus()
    .insertContent(editorContent(summaryBlocks(entries, headingDate))!)
    .run();
}

/** Appends the blocks at the end of the document and leaves the cursor there. */
export function appendSummaries(editor: Editor, entries: readonly SummaryEntry[]): void {
  const end = editor.state.doc.content.size;
  editor
    .chain()
    .insertContentAt(end, editorContent(summaryBlocks(entries, headingDate))!)
    .focus("end")
    .run();
}

export interface SummariesPanelProps {
  editor: Editor;
  events: readonly Event[];
  /** The note's schedule; null takes the summaries of every event. */
  scheduleId: string | null;
}

/** The occurrence summaries of the note's schedule, newest first, to insert into the note. */
export function SummariesPanel({ editor, events, scheduleId }: SummariesPanelProps) {
  const oldestFirst = useMemo(() => collectSummaries(events, scheduleId), [events, scheduleId]);
  const newestFirst = useMemo(() => [...oldestFirst].reverse(), [oldestFirst]);
  return (
    <aside aria-label={uiText.notes.summaries} className="flex w-[300px] shrink-0 flex-col border-l border-line">
      <div className="flex h-12 items-center justify-between gap-2 px-4">
        <h2 className="text-[13px] font-medium text-muted">{uiText.notes.summaries}</h2>
        {oldestFirst.length > 0 && (
          <Button size="sm" variant="ghost" onClick={() => appendSummaries(editor, oldestFirst)}>
            {uiText.notes.fromSummaries}
          </Button>
        )}
      </div>
      <div className="scroll min-h-0 flex-1 overflow-y-auto px-3 pb-4">
        {newestFirst.length === 0 ? (
          <p className="px-1 text-[13px] leading-relaxed text-muted">{uiText.notes.noSummaries}</p>
        ) : (
          <ul className="flex flex-col gap-2">
            {newestFirst.map((entry) => (
              <li
                key={`${entry.eventId}:${entry.date}`}
                data-summary={`${entry.eventId}:${entry.date}`}
                className="group relative rounded-xl border border-glass bg-surface p-3"
              >
                <div className="flex items-baseline justify-between gap-2 text-[12px]">
                  <span className="truncate font-medium">{entry.title}</span>
                  <span className="shrink-0 text-muted">{summaryDate(entry.date, "d MMM")}</span>
                </div>
                <p className="mt-1 line-clamp-4 whitespace-pre-line text-[13px] leading-snug text-muted">
                  {entry.text}
                </p>
                <Button
                  size="sm"
                  variant="outline"
                  className="absolute right-2 bottom-2 bg-raised opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => insertSummaries(editor, [entry])}
                >
                  <Plus size={14} />
                  {uiText.notes.insert}
                </Button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </aside>
  );
}
