import { CalendarDays, FileSpreadsheet, FileText } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { uiText } from "../../i18n/language";
import { FILE_EXTENSIONS, fileNameOf, fileSource, type FileKind } from "../../io/importSource";
import { isDesktopShell, pickFile, readBinary } from "../../platform/bridge";
import { showSnackbar } from "../../ui/snackbars";
import type { PanelProps } from "./PastePanel";

interface Card {
  readonly kind: FileKind;
  readonly label: string;
  readonly hint: string;
  readonly icon: ReactNode;
}

const errorText = (failure: unknown): string => (failure instanceof Error ? failure.message : String(failure));

/** Three cards: delimited text, a spreadsheet, a calendar file. */
export function FilePanel({ onSource }: PanelProps) {
  const [busy, setBusy] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  // The card that opened the browser's file input.
  const asked = useRef<FileKind>("csv");
  const cards: Card[] = [
    { kind: "csv", label: uiText.io.pickCsv, hint: ".csv · .tsv", icon: <FileText size={22} /> },
    { kind: "xlsx", label: uiText.io.pickXlsx, hint: ".xlsx · .xls", icon: <FileSpreadsheet size={22} /> },
    { kind: "ics", label: uiText.io.pickIcs, hint: ".ics", icon: <CalendarDays size={22} /> },
  ];

  const load = async (kind: FileKind, name: string, bytes: () => Promise<Uint8Array>) => {
    setBusy(true);
    try {
      onSource(await fileSource(kind, name, await bytes()));
    } catch (failure) {
      showSnackbar(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const open = async (kind: FileKind) => {
    if (!isDesktopShell()) {
      asked.current = kind;
      input.current?.click();
      return;
    }
    let path: string | null;
    try {
      path = await pickFile([{ name: kind.toUpperCase(), extensions: [...FILE_EXTENSIONS[kind]] }]);
    } catch (failure) {
      showSnackbar(errorText(failure));
      return;
    }
    if (path === null) return;
    await load(kind, fileNameOf(path), () => readBinary(path));
  };

  return (
    <div className="flex flex-col gap-4">
      <p className="text-[13px] text-muted" aria-live="polite">
        {busy ? uiText.io.loading : uiText.io.fileHint}
      </p>
      <div className="grid grid-cols-3 gap-3">
        {cards.map((card) => (
          <button
            key={card.kind}
            type="button"
            disabled={busy}
            data-file-kind={card.kind}
            onClick={() => void open(card.kind)}
            className="flex flex-col items-start gap-3 rounded-[16px] border border-glass bg-surface p-4 text-left transition-colors duration-150 hover:bg-hover disabled:pointer-events-none disabled:opacity-50"
          >
            <span className="text-lavender">{card.icon}</span>
            <span className="text-[14px] font-medium">{card.label}</span>
            <span className="font-mono text-[12px] text-muted">{card.hint}</span>
          </button>
        ))}
      </div>
      <input
        ref={input}
        type="file"
        hidden
        data-testid="import-file-input"
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = "";
          if (file) void load(asked.current, file.name, async () => new Uint8Array(await file.arrayBuffer()));
        }}
      />
    </div>
  );
}
