import { CalendarDays, FileSpreadsheet, FileText } from "lucide-react";
import { useState, type ReactNode } from "react";
import { uiText } from "../../i18n/language";
import { FILE_EXTENSIONS, fileSource, type FileKind } from "../../io/importSource";
import { pickFile, type PickedFile } from "../../platform/bridge";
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
    let file: PickedFile | null;
    try {
      file = await pickFile([{ name: kind.toUpperCase(), extensions: [...FILE_EXTENSIONS[kind]] }]);
    } catch (failure) {
      showSnackbar(errorText(failure));
      return;
    }
    if (file === null) return;
    await load(kind, file.name, () => file.bytes());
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
            <span className="text-lavender-fg">{card.icon}</span>
            <span className="text-[14px] font-medium">{card.label}</span>
            <span className="font-mono text-[12px] text-muted">{card.hint}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
