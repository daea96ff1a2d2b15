import type { Editor } from "@tiptap/core";
import { EditorContent, useEditor } from "@tiptap/react";
import { Download, Maximize2, Minimize2, PanelRight, Trash2 } from "lucide-react";
import { useEffect, useMemo, useState, type MouseEvent } from "react";
import { uiText } from "../../i18n/language";
import type { Event, Note, Schedule } from "../../model/records";
import { NoteAutosave, type SaveStatus } from "../../notes/autosave";
import { editorContent, editorDocument, noteExtensions, openableDocument } from "../../notes/editorExtensions";
import { parseNoteContent } from "../../notes/noteDocument";
import { documentWords } from "../../notes/documentWords";
import { markdownFileName, noteToMarkdown } from "../../notes/noteMarkdown";
import { saveFile } from "../../platform/bridge";
import { errorMessage } from "../../store/repository";
import { dataStore } from "../../store/dataStore";
import { holdTimedSave } from "../../store/pendingWrites";
import { joinClassNames } from "../../ui/classNames";
import { Select } from "../../ui/controls/Select";
import { IconButton } from "../../ui/kit/Button";
import { ColorDot } from "../../ui/kit/marks";
import { showSnackbar } from "../../ui/snackbars";
import { NoteToolbar } from "./NoteToolbar";
import { SummariesPanel } from "./SummariesPanel";
import "./noteProse.css";

function statusText(status: SaveStatus): string {
  switch (status.kind) {
    case "idle":
      return "";
    case "saving":
      return ` · ${uiText.notes.saving}`;
    case "saved":
      return ` · ${uiText.notes.saved}`;
    case "error":
      return ` · ${uiText.common.saveFailed(status.message)}`;
  }
}

export interface NoteEditorProps {
  note: Note;
  schedules: readonly Schedule[];
  events: readonly Event[];
  zen: boolean;
  panelShown: boolean;
  onTogglePanel(): void;
  onToggleZen(): void;
  /** Asks and deletes; calls `drop` before deleting so that no pending change writes the note back. */
  onDelete(drop: () => void): void;
}

/** The open note: title, schedule, toolbar, the editor and its summaries panel. Made afresh for every note. */
export function NoteEditor({
  note,
  schedules,
  events,
  zen,
  panelShown,
  onTogglePanel,
  onToggleZen,
  onDelete,
}: NoteEditorProps) {
  const [status, setStatus] = useState<SaveStatus>({ kind: "idle" });
  const [title, setTitle] = useState(note.title);
  const saver = useMemo(
    () =>
      new NoteAutosave(
        (changes) =>
          dataStore
            .getState()
            .writeNote({ id: note.id, ...changes })
            .then((r) => r.error),
        setStatus,
      ),
    [note.id],
  );
  const extensions = useMemo(() => noteExtensions({ placeholder: uiText.notes.placeholder }), []);
  const [words, setWords] = useState(0);
  const editor = useEditor({
    extensions,
    content: editorContent(openableDocument(parseNoteContent(note.content), extensions)),
    injectCSS: false,
    immediatelyRender: true,
    editorProps: { attributes: { class: "note-prose", spellcheck: "true" } },
    onCreate: ({ editor: e }) => setWords(documentWords(e.state.doc)),
    onUpdate: ({ editor: e }) => {
      // The document itself is immutable: serialising it later gives what it was now.
      const doc = e.state.doc;
      saver.change({ content: () => JSON.stringify(doc.toJSON()) });
      setWords(documentWords(doc));
    },
  });

  // The pending changes are written at once when the note's editor goes
  // away, or when the program is about to end.
  useEffect(() => () => void saver.flush(), [saver]);
  useEffect(() => holdTimedSave(() => saver.flush()), [saver]);

  const changeTitle = (value: string) => {
    setTitle(value);
    saver.change({ title: value.trim() });
  };

  const exportMarkdown = async () => {
    await saver.flush();
    const heading = title.trim() === "" ? uiText.notes.untitled : title;
    const text = noteToMarkdown(editorDocument(editor), heading);
    try {
      const path = await saveFile(markdownFileName(title, uiText.notes.untitled), text, [
        { name: "Markdown", extensions: ["md"] },
      ]);
      if (path !== null) showSnackbar(uiText.notes.exported);
    } catch (error) {
      showSnackbar(uiText.common.saveFailed(errorMessage(error)));
    }
  };

  const scheduleOptions = useMemo(
    () => [
      { value: "", label: uiText.notes.noSchedule },
      ...schedules.map((s) => ({
        value: s.id,
        label: `${s.icon} ${s.name}`.trim(),
        icon: <ColorDot color={s.color} />,
      })),
    ],
    [schedules],
  );

  // A click beside the writing column puts the cursor at the end of the text.
  const focusEnd = (e: MouseEvent) => {
    if (e.target === e.currentTarget) editor.commands.focus("end");
  };

  return (
    <div className="flex min-w-0 flex-1">
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex flex-wrap items-center gap-3 border-b border-line px-6 py-2">
          <NoteToolbar editor={editor} />
          <div className="ml-auto flex items-center gap-1">
            <IconButton label={uiText.notes.panel} size="sm" aria-pressed={panelShown} onClick={onTogglePanel}>
              <PanelRight size={15} />
            </IconButton>
            <IconButton label={uiText.notes.export} size="sm" onClick={() => void exportMarkdown()}>
              <Download size={15} />
            </IconButton>
            <IconButton
              label={zen ? uiText.notes.exitFocus : uiText.notes.focus}
              tip={zen ? `${uiText.notes.exitFocus} · Esc` : uiText.notes.focus}
              size="sm"
              onClick={onToggleZen}
            >
              {zen ? <Minimize2 size={15} /> : <Maximize2 size={15} />}
            </IconButton>
            <IconButton label={uiText.notes.delete} size="sm" onClick={() => onDelete(() => saver.drop())}>
              <Trash2 size={15} />
            </IconButton>
          </div>
        </div>
        <div className="scroll min-h-0 flex-1 overflow-y-auto px-6" onClick={focusEnd}>
          <div
            className={joinClassNames("mx-auto w-full pt-10 pb-24", zen ? "max-w-[820px]" : "max-w-[720px]")}
            onClick={focusEnd}
          >
            <input
              className="w-full bg-transparent text-[32px] font-medium tracking-[-0.04em] text-fg outline-none placeholder:text-subtle"
              value={title}
              maxLength={200}
              placeholder={uiText.notes.titlePh}
              aria-label={uiText.notes.titlePh}
              onChange={(e) => changeTitle(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter") {
                  e.preventDefault();
                  editor.commands.focus("start");
                }
              }}
            />
            <div className="mt-3 mb-6 flex flex-wrap items-center gap-3 text-[12px] text-muted">
              <Select
                label={uiText.notes.schedule}
                value={note.scheduleId ?? ""}
                options={scheduleOptions}
                className="h-7 w-auto max-w-[240px] text-[12px]"
                onChange={(value) =>
                  void dataStore.getState().saveNote({ id: note.id, scheduleId: value === "" ? null : String(value) })
                }
              />
              <span data-note-status={status.kind}>
                {uiText.notes.words(words)}
                {statusText(status)}
              </span>
            </div>
            <EditorContent editor={editor} />
          </div>
        </div>
      </div>
      {panelShown && <SummariesPanel editor={editor as Editor} events={events} scheduleId={note.scheduleId} />}
    </div>
  );
}
