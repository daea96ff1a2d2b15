import { Copy, SkipForward, Trash2 } from "lucide-react";
import { uiText } from "../i18n/language";
import { Button } from "../ui/kit/Button";
import { Kbd } from "../ui/kit/marks";
import { uiStore } from "../ui/uiStore";
import type { EditorSession } from "./useEditorSession";

export function EditorFooter({ session }: { session: EditorSession }) {
  const s = session;
  return (
    <>
      {/* The event's own actions wrap inside the dialog rather than run out of it: in Russian they
          alone are wider than the footer. */}
      <div className="mr-auto flex min-w-0 flex-wrap items-center gap-1">
        {!s.isNew && (
          <>
            <Button variant="ghost" size="sm" onClick={() => void s.remove()} className="hover:text-now">
              <Trash2 size={14} />
              {uiText.event.delete}
            </Button>
            {s.onOccurrence && (
              <Button variant="ghost" size="sm" onClick={() => void s.skipDay()}>
                <SkipForward size={14} />
                {uiText.menu.skip}
              </Button>
            )}
            <Button variant="ghost" size="sm" onClick={() => void s.duplicate()}>
              <Copy size={14} />
              {uiText.event.duplicate}
            </Button>
          </>
        )}
        <Button variant="ghost" size="sm" onClick={() => void s.saveAsTemplate()}>
          {uiText.tpl.saveAs}
        </Button>
      </div>
      <span className="hidden items-center gap-1 sm:flex" aria-hidden="true">
        <Kbd>Ctrl</Kbd>
        <Kbd>Enter</Kbd>
      </span>
      <Button variant="ghost" size="sm" onClick={() => uiStore.getState().closeEditor()}>
        {uiText.event.cancel}
      </Button>
      <Button variant="primary" size="sm" onClick={() => void s.save()}>
        {s.isNew ? uiText.event.create : uiText.event.save}
      </Button>
    </>
  );
}
