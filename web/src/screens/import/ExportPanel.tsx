import { format } from "date-fns";
import { CalendarDays, FileJson, FolderOpen, RotateCcw } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { dateLocale, uiText } from "../../i18n/language";
import { backupDateFromName } from "../../io/backup";
import { lastBackup } from "../../io/backupCommands";
import { restoreFromFile } from "../../io/backupRestore";
import { exportIcsFile, exportJsonBackup } from "../../io/exportFiles";
import { parseDate } from "../../model/dates";
import { revealDataFolder } from "../../platform/bridge";

interface CardProps {
  icon: ReactNode;
  title: string;
  text: string;
  onClick(): void;
  footer?: ReactNode;
}

function ExportCard({ icon, title, text, onClick, footer }: CardProps) {
  return (
    <div className="flex flex-col rounded-[16px] border border-glass bg-surface">
      <button
        type="button"
        onClick={onClick}
        className="flex flex-1 items-start gap-3 rounded-[16px] p-4 text-left transition-colors duration-150 hover:bg-hover"
      >
        <span className="mt-0.5 text-lavender-fg">{icon}</span>
        <span className="flex flex-col gap-1">
          <span className="text-[14px] font-medium">{title}</span>
          <span className="text-[13px] text-muted">{text}</span>
        </span>
      </button>
      {footer}
    </div>
  );
}

/** The date of the newest automatic backup, asked once when the panel shows. */
function useLastBackupText(): string {
  const [text, setText] = useState<string>(uiText.io.noBackup);
  useEffect(() => {
    let live = true;
    lastBackup()
      .then((name) => {
        const date = name === null ? null : backupDateFromName(name);
        if (live && date !== null)
          setText(uiText.io.lastBackup(format(parseDate(date), "d MMMM yyyy", { locale: dateLocale })));
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return text;
}

const run = (action: () => Promise<void>) => () => void action().catch((failure: unknown) => console.error(failure));

/** The export tab: JSON backup, calendar file, restore, the data folder. */
export function ExportPanel() {
  const last = useLastBackupText();
  return (
    <div className="grid grid-cols-2 gap-3">
      <ExportCard
        icon={<FileJson size={20} />}
        title={uiText.io.exportJson}
        text={uiText.io.exportJsonText}
        onClick={run(() => exportJsonBackup())}
      />
      <ExportCard
        icon={<CalendarDays size={20} />}
        title={uiText.io.exportIcs}
        text={uiText.io.exportIcsText}
        onClick={run(() => exportIcsFile())}
      />
      <ExportCard
        icon={<RotateCcw size={20} />}
        title={uiText.io.restore}
        text={uiText.io.restoreText}
        onClick={run(() => restoreFromFile())}
      />
      <ExportCard
        icon={<FolderOpen size={20} />}
        title={uiText.io.folder}
        text={uiText.io.folderText}
        onClick={run(revealDataFolder)}
        footer={
          <p className="border-t border-glass px-4 py-2.5 text-[12px] text-muted" data-last-backup="">
            {last}
          </p>
        }
      />
    </div>
  );
}
