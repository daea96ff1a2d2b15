// The one dialog in which an event is created or changed. Saving and deleting
// go through the event flows; the editor only builds the data.
import { useEffect, useRef } from "react";
import { uiText } from "../i18n/language";
import { Modal } from "../ui/kit/Modal";
import { pourTypedKeys } from "../ui/typedKeys";
import { uiStore, type EditorTarget } from "../ui/uiStore";
import { EditorBody } from "./EditorBody";
import { EditorFooter } from "./EditorFooter";
import { useEditorSession } from "./useEditorSession";

let nextFormKey = 1;

/** Mounted by the main window while the UI store holds an editor target. */
function EventEditor() {
  const target = uiStore((s) => s.editor);
  // Every opened target gets a form of its own, a second new event included.
  const keys = useRef(new WeakMap<EditorTarget, number>());
  if (!target) return null;
  let key = keys.current.get(target);
  if (key === undefined) {
    key = nextFormKey++;
    keys.current.set(target, key);
  }
  return <EditorDialog key={key} target={target} />;
}

function EditorDialog({ target }: { target: EditorTarget }) {
  const titleInput = useRef<HTMLInputElement>(null);
  const session = useEditorSession(target, () => {
    const title = titleInput.current;
    if (title && !title.closest('[role="dialog"]')?.contains(document.activeElement)) title.focus();
  });
  // Ctrl+Enter saves wherever the focus is, also when it fell out of the form
  // (a pressed button that unmounted), unless a question stands above the editor.
  const save = useRef(session.save);
  save.current = session.save;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Enter" || !(e.ctrlKey || e.metaKey) || e.isComposing) return;
      const ui = uiStore.getState();
      if (ui.editor !== target || ui.confirm !== null || ui.series !== null || ui.palette) return;
      e.preventDefault();
      void save.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [target]);
  // The title takes what was typed from the shortcut on.
  const focusTitle = () => {
    titleInput.current?.focus();
    pourTypedKeys(titleInput.current);
  };
  return (
    <Modal
      open
      onOpenChange={(open) => {
        if (!open) uiStore.getState().closeEditor();
      }}
      title={target.id ? uiText.event.editTitle : uiText.event.newTitle}
      width={560}
      hideClose
      keepTop
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        focusTitle();
      }}
      footer={<EditorFooter session={session} />}
    >
      <EditorBody session={session} titleRef={titleInput} />
    </Modal>
  );
}

export default EventEditor;
