import { ClipboardPaste } from "lucide-react";
import { useEffect, useState, type ClipboardEvent } from "react";
import { uiText } from "../../i18n/language";
import { parseDelimited } from "../../io/delimited";
import type { ImportSource } from "../../io/importSource";
import { Button } from "../../ui/kit/Button";
import { Textarea } from "../../ui/kit/Input";
import { uiStore } from "../../ui/uiStore";

export interface PanelProps {
  onSource(source: ImportSource): void;
}

/** A box for a table copied from a spreadsheet program; also takes the command palette's paste. */
export function PastePanel({ onSource }: PanelProps) {
  const pending = uiStore((s) => s.pendingPaste);
  const [text, setText] = useState(() => uiStore.getState().pendingPaste ?? "");

  useEffect(() => {
    if (pending === null) return;
    setText(pending);
    uiStore.getState().setPendingPaste(null);
  }, [pending]);

  const parse = (content: string) => {
    const table = parseDelimited(content);
    if (table.length > 0) onSource({ kind: "table", table, name: uiText.io.tabPaste });
  };

  // Pasting into a blank box goes straight on to the columns.
  const onPaste = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    if (text.trim() !== "") return;
    const pasted = e.clipboardData.getData("text/plain");
    if (pasted === "") return;
    e.preventDefault();
    setText(pasted);
    parse(pasted);
  };

  return (
    <div className="flex flex-col gap-3">
      <p className="flex items-center gap-2 text-[13px] text-muted">
        <ClipboardPaste size={15} aria-hidden="true" />
        {uiText.io.pasteHint}
      </p>
      <Textarea
        autoFocus
        rows={10}
        spellCheck={false}
        aria-label={uiText.io.tabPaste}
        className="font-mono text-[13px]"
        placeholder={uiText.io.pastePh}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onPaste={onPaste}
      />
      <div>
        <Button variant="primary" disabled={text.trim() === ""} onClick={() => parse(text)}>
          {uiText.io.parse}
        </Button>
      </div>
    </div>
  );
}
