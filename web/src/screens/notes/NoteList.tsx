import { Plus, Search } from "lucide-react";
import { useMemo, useState } from "react";
import { uiText } from "../../i18n/language";
import type { Note, Schedule } from "../../model/records";
import { joinClassNames } from "../../ui/classNames";
import { useNow } from "../../ui/hooks";
import { IconButton } from "../../ui/kit/Button";
import { ColorDot } from "../../ui/kit/marks";
import { editedAgo } from "./noteDates";
import { noteMatches } from "./notesModel";

export interface NoteListProps {
  sorted: readonly Note[];
  selectedId: string | null;
  schedules: ReadonlyMap<string, Schedule>;
  onSelect(id: string): void;
  onAdd(): void;
}

export function NoteList({ sorted, selectedId, schedules, onSelect, onAdd }: NoteListProps) {
  const [query, setQuery] = useState("");
  const now = useNow(60_000);
  const q = query.trim().toLowerCase();
  const shown = useMemo(() => sorted.filter((n) => noteMatches(n, q)), [sorted, q]);
  return (
    <nav aria-label={uiText.notes.title} className="flex w-[280px] shrink-0 flex-col border-r border-line">
      <div className="flex items-center justify-between gap-2 px-4 pt-6 pb-3">
        <h1 className="text-[22px] font-medium tracking-[-0.04em]">{uiText.notes.title}</h1>
        <IconButton label={uiText.notes.add} size="sm" onClick={onAdd}>
          <Plus size={16} />
        </IconButton>
      </div>
      <label className="mx-3 mb-2 flex h-8 items-center gap-2 rounded-full border border-glass px-3 text-muted focus-within:border-lavender">
        <Search size={14} />
        <input
          className="min-w-0 flex-1 bg-transparent text-[13px] text-fg outline-none placeholder:text-subtle"
          value={query}
          placeholder={uiText.notes.search}
          aria-label={uiText.notes.search}
          onChange={(e) => setQuery(e.target.value)}
        />
      </label>
      <ul className="scroll min-h-0 flex-1 overflow-y-auto px-2 pb-4">
        {shown.map((note) => {
          const schedule = note.scheduleId ? schedules.get(note.scheduleId) : undefined;
          return (
            <li key={note.id}>
              <button
                type="button"
                data-note={note.id}
                aria-current={note.id === selectedId ? "page" : undefined}
                onClick={() => onSelect(note.id)}
                className={joinClassNames(
                  "flex w-full flex-col items-start gap-0.5 rounded-xl px-3 py-2 text-left hover:bg-hover",
                  note.id === selectedId && "bg-hover",
                )}
              >
                <span className="flex w-full min-w-0 items-center gap-2 text-[14px]">
                  {schedule && <ColorDot color={schedule.color} />}
                  <span className={joinClassNames("truncate", note.title === "" && "text-muted")}>
                    {note.title || uiText.notes.untitled}
                  </span>
                </span>
                <span className="text-[12px] text-muted">{editedAgo(note.updatedAt, now)}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
