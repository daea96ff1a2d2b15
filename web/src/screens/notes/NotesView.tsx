import { FileText, Plus } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { uiText } from "../../i18n/language";
import type { Event, Schedule } from "../../model/records";
import { noteDocument } from "../../notes/noteDocument";
import { onNoteChosen, storedNoteId, storedPanelShown, storeNoteId, storePanelShown } from "../../notes/noteSelection";
import { collectSummaries, hasSummaries, summaryBlocks } from "../../notes/summaries";
import { currentWindow } from "../../platform/bridge";
import { dataStore, useDataStore } from "../../store/dataStore";
import { Button } from "../../ui/kit/Button";
import { askConfirm } from "../../ui/questions";
import { uiStore } from "../../ui/uiStore";
import { useScheduleMap } from "../period/useScheduleMap";
import { summaryDate } from "./noteDates";
import { NoteEditor } from "./NoteEditor";
import { NoteList } from "./NoteList";
import { selectedNote, sortNotes } from "./notesModel";

/** Full screen: the UI store's flag first, then the window's own full screen (nothing outside the desktop shell). */
function setFullScreen(on: boolean): void {
  uiStore.getState().setZen(on);
  void currentWindow()
    .then((w) => w?.setFullscreen(on))
    .catch(() => undefined);
}

function firstVisibleSchedule(schedules: readonly Schedule[]): Schedule | undefined {
  return schedules.find((s) => s.visible);
}

/** The note compiled from the summaries of the first visible schedule (of every event when none is visible). */
async function noteFromSummaries(schedules: readonly Schedule[], events: readonly Event[]): Promise<string> {
  const schedule = firstVisibleSchedule(schedules);
  const entries = collectSummaries(events, schedule?.id ?? null);
  const doc = noteDocument(summaryBlocks(entries, (d) => summaryDate(d, "d MMMM yyyy")));
  const note = await dataStore.getState().saveNote({
    scheduleId: schedule?.id ?? null,
    title: uiText.notes.summariesTitle(schedule ? schedule.name : uiText.notes.summaries),
    content: JSON.stringify(doc),
  });
  return note.id;
}

export default function NotesView() {
  const notes = useDataStore((s) => s.notes);
  const schedules = useDataStore((s) => s.schedules);
  const events = useDataStore((s) => s.events);
  const zen = uiStore((s) => s.zen);
  const scheduleMap = useScheduleMap();
  const [storedId, setStoredId] = useState(() => storedNoteId());
  const [panelShown, setPanelShown] = useState(() => storedPanelShown());
  const sorted = useMemo(() => sortNotes(notes), [notes]);
  const selected = selectedNote(sorted, storedId);

  // A note chosen elsewhere (the command palette) while this screen shows.
  useEffect(() => onNoteChosen(setStoredId), []);

  // Escape anywhere leaves full screen; so does leaving the screen.
  useEffect(() => {
    if (!zen) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") setFullScreen(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [zen]);
  useEffect(
    () => () => {
      if (uiStore.getState().zen) setFullScreen(false);
    },
    [],
  );

  const choose = useCallback((id: string) => storeNoteId(id), []);
  const add = useCallback(async () => {
    const note = await dataStore.getState().saveNote({ scheduleId: firstVisibleSchedule(schedules)?.id ?? null });
    choose(note.id);
  }, [schedules, choose]);

  const togglePanel = () => {
    storePanelShown(!panelShown);
    setPanelShown(!panelShown);
  };

  const remove = async (drop: () => void) => {
    if (!selected) return;
    const confirmed = await askConfirm({
      title: uiText.notes.delete,
      text: uiText.notes.deleteConfirm(selected.title || uiText.notes.untitled),
      ok: uiText.confirm.ok,
      danger: true,
    });
    if (!confirmed) return;
    drop();
    if (uiStore.getState().zen) setFullScreen(false);
    await dataStore.getState().deleteNote(selected.id);
  };

  if (!selected) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-3 px-8 text-center">
        <FileText size={28} className="text-faint" />
        <h1 className="text-[20px] font-medium tracking-[-0.03em]">{uiText.notes.empty}</h1>
        <p className="max-w-[420px] text-[14px] text-muted">{uiText.notes.emptyText}</p>
        <div className="mt-2 flex gap-2">
          <Button variant="primary" onClick={() => void add()}>
            <Plus size={16} />
            {uiText.notes.add}
          </Button>
          {hasSummaries(events) && (
            <Button onClick={() => void noteFromSummaries(schedules, events).then(choose)}>
              {uiText.notes.fromSummaries}
            </Button>
          )}
        </div>
      </div>
    );
  }

  return (
    <div className="flex h-full min-h-0">
      {!zen && (
        <NoteList
          sorted={sorted}
          selectedId={selected.id}
          schedules={scheduleMap}
          onSelect={choose}
          onAdd={() => void add()}
        />
      )}
      <NoteEditor
        key={selected.id}
        note={selected}
        schedules={schedules}
        events={events}
        zen={zen}
        panelShown={panelShown}
        onTogglePanel={togglePanel}
        onToggleZen={() => setFullScreen(!zen)}
        onDelete={(drop) => void remove(drop)}
      />
    </div>
  );
}
