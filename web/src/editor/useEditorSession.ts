// The editor's state for one target: the form, the occurrence's marks and
// the actions on them.
import { useMemo, useRef, useState } from "react";
import { uiText } from "../i18n/language";
import { occurrenceDateOf } from "../model/marks";
import type { EventDraft, Template } from "../model/records";
import { tagCounts } from "../model/statistics";
import { findConflicts } from "../flows/conflicts";
import { draftFields } from "../flows/copyWeek";
import { confirmDeleteEvent, saveFromEditor, skipOccurrence } from "../flows/eventFlows";
import { dataStore, useDataStore, visibleEvents } from "../store/dataStore";
import { showSnackbar } from "../ui/snackbars";
import { uiStore, type EditorTarget } from "../ui/uiStore";
import {
  applyTemplateToForm,
  eventToForm,
  formMoments,
  formToEvent,
  hasOptionalFields,
  patchForm,
  templateFromForm,
  validationKey,
  type EditorForm,
} from "./editorForm";
import { conflictNotice } from "./editorTexts";

function marksOf(draft: EventDraft, date: string): { done: boolean; summary: string } {
  const done = Array.isArray(draft.done) && draft.done.includes(date);
  const summaries = draft.summaries ?? {};
  const summary = Object.hasOwn(summaries, date) && typeof summaries[date] === "string" ? summaries[date] : "";
  return { done, summary };
}

/** `keepFocus` puts the keyboard focus back into the editor when it has left it. */
export function useEditorSession(target: EditorTarget, keepFocus: () => void = () => undefined) {
  const schedules = useDataStore((s) => s.schedules);
  const events = useDataStore((s) => s.events);
  const timeFormat = useDataStore((s) => s.settings.timeFormat);
  const weekStart = useDataStore((s) => s.settings.weekStart);
  const notifyBeforeMin = useDataStore((s) => s.settings.notifyBeforeMin);
  const templates = useDataStore((s) => s.settings.templates);

  // Built once per target: the editor is remounted for every new one.
  const [opened] = useState(() => {
    const form = eventToForm(target.draft, dataStore.getState().schedules);
    const date = target.occurrenceDate ?? occurrenceDateOf({ ...target.draft, id: "", createdAt: "", updatedAt: "" });
    return {
      form,
      baseline: formToEvent(form, target.draft),
      marks: marksOf(target.draft, date),
      optional: hasOptionalFields(target.draft),
    };
  });
  const formRef = useRef(opened.form);
  const [form, setForm] = useState(opened.form);
  const [done, setDone] = useState(opened.marks.done);
  const [summary, setSummary] = useState(opened.marks.summary);
  const marksRef = useRef(opened.marks);
  const [showOptional, setShowOptional] = useState(opened.optional);
  const [attempted, setAttempted] = useState(false);
  const busy = useRef(false);

  // The ref is updated at once, so a save pressed in the same event as a change sees it.
  const replace = (next: EditorForm) => {
    formRef.current = next;
    setForm(next);
  };
  const update = (patch: Partial<EditorForm>) => replace(patchForm(formRef.current, patch));
  const setMarks = (patch: Partial<{ done: boolean; summary: string }>) => {
    marksRef.current = { ...marksRef.current, ...patch };
    if (patch.done !== undefined) setDone(patch.done);
    if (patch.summary !== undefined) setSummary(patch.summary);
  };

  const isNew = target.id === null;
  const onOccurrence =
    target.id !== null && target.draft.recurrence?.kind !== "none" && target.occurrenceDate !== undefined;
  const validation = validationKey(form, schedules.length);

  const conflicts = useMemo(() => {
    const span = formMoments(form, target.draft);
    return span ? findConflicts(visibleEvents({ schedules, events }), span.start, span.end, target.id) : [];
  }, [form, schedules, events, target.id]);
  const suggestions = useMemo(() => tagCounts(events), [events]);

  const closeIfCurrent = () => {
    if (uiStore.getState().editor === target) uiStore.getState().closeEditor();
  };
  const blocked = (f: EditorForm) => validationKey(f, dataStore.getState().schedules.length) !== null;

  /** Runs one action at a time: a second press while one is under way does nothing. */
  const once = async (action: () => Promise<void>) => {
    if (busy.current) return;
    busy.current = true;
    try {
      await action();
    } finally {
      busy.current = false;
    }
  };

  const save = () =>
    once(async () => {
      setAttempted(true);
      const f = formRef.current;
      if (blocked(f)) return;
      const ok = await saveFromEditor(
        { ...target, draft: opened.baseline },
        formToEvent(f, target.draft),
        marksRef.current,
      );
      if (ok) closeIfCurrent();
      // The question's dialog hands the focus back to what had it, which may be
      // gone by now (a closed time list); the editor keeps it instead.
      else setTimeout(keepFocus, 0);
    });

  const saveAsTemplate = () =>
    once(async () => {
      setAttempted(true);
      const f = formRef.current;
      if (f.title.trim() === "") return;
      const template = templateFromForm(f, target.draft, dataStore.getState().settings.templates ?? []);
      await dataStore.getState().saveTemplate(template);
      showSnackbar(uiText.tpl.saved(template.name));
    });

  const duplicate = () =>
    once(async () => {
      const f = formRef.current;
      if (blocked(f)) return;
      const copy = await dataStore
        .getState()
        .saveEvent({ ...formToEvent(f, target.draft), done: [], summaries: {}, sourceKey: null });
      uiStore.getState().openEditor({ id: copy.id, draft: draftFields(copy) });
    });

  const remove = () =>
    once(async () => {
      const stored = dataStore.getState().events.find((e) => e.id === target.id);
      if (stored && (await confirmDeleteEvent(stored))) closeIfCurrent();
    });

  const skipDay = () =>
    once(async () => {
      if (target.id === null || target.occurrenceDate === undefined) return;
      await skipOccurrence(target.id, target.occurrenceDate);
      closeIfCurrent();
    });

  // A template sets the end and its span itself.
  const applyTemplate = (template: Template) => replace(applyTemplateToForm(formRef.current, template));

  return {
    target,
    form,
    update,
    done,
    summary,
    setMarks,
    showOptional,
    revealOptional: () => setShowOptional(true),
    isNew,
    onOccurrence,
    schedules,
    templates: templates ?? [],
    timeFormat,
    weekStart,
    notifyBeforeMin,
    suggestions,
    conflictText: conflictNotice(conflicts, timeFormat),
    message: attempted && validation !== null ? uiText.event[validation] : null,
    save,
    saveAsTemplate,
    duplicate,
    remove,
    skipDay,
    applyTemplate,
  };
}

export type EditorSession = ReturnType<typeof useEditorSession>;
