// Shown in place of every view while the database cannot be opened: restore
// one of the newest automatic backups or start empty (both after a restart,
// with the damaged file set aside), or look into the data folder.
import { format } from "date-fns";
import { FolderOpen, TriangleAlert } from "lucide-react";
import { useEffect, useState } from "react";
import { dateLocale, uiText } from "../../i18n/language";
import { backupDateFromName } from "../../io/backup";
import { listBackups, requestPendingRestore } from "../../io/backupRecovery";
import { parseDate } from "../../model/dates";
import { revealDataFolder } from "../../platform/bridge";
import { Button } from "../../ui/kit/Button";
import { Tooltip } from "../../ui/kit/Tooltip";

/** Besides the newest, at most this many older backups are offered. */
const OLDER_OFFERED = 3;

/** "27 октября 2026" for a dated name, the name itself otherwise. */
export function backupLabel(name: string): string {
  const date = backupDateFromName(name);
  return date === null ? name : format(parseDate(date), "d MMMM yyyy", { locale: dateLocale });
}

export interface RecoveryScreenProps {
  /** Why the database could not be opened. */
  readonly error: string;
}

function RecoveryScreen({ error }: RecoveryScreenProps) {
  const [backups, setBackups] = useState<string[] | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    // A data folder that cannot be resolved leaves the list unknown: no
    // restore buttons and no word about missing backups.
    listBackups().then(
      (names) => live && setBackups(names),
      (failure: unknown) => console.error(failure),
    );
    return () => {
      live = false;
    };
  }, []);

  const choose = (name: string | null) => {
    setBusy(true);
    requestPendingRestore(name).catch((failure: unknown) => {
      console.error(failure);
      setBusy(false);
    });
  };

  const [latest, ...older] = backups ?? [];
  return (
    <div className="flex h-full items-center justify-center p-8">
      <section
        aria-labelledby="recovery-title"
        className="flex w-full max-w-[520px] flex-col gap-4 rounded-[16px] border border-glass bg-raised p-8"
      >
        <div className="flex items-center gap-3">
          <span className="flex size-11 shrink-0 items-center justify-center rounded-[12px] bg-butter text-ink">
            <TriangleAlert size={20} aria-hidden />
          </span>
          <h1 id="recovery-title" className="text-[20px] font-medium tracking-tight">
            {uiText.recovery.title}
          </h1>
        </div>
        <p className="text-[14px] text-muted">{uiText.recovery.text}</p>
        <Tooltip label={error}>
          <code
            data-testid="recovery-error"
            className="block truncate rounded-lg bg-surface px-3 py-2 font-mono text-[12px] text-subtle"
          >
            {error}
          </code>
        </Tooltip>
        {backups !== null && latest !== undefined && (
          <div className="flex flex-col items-start gap-2">
            <Button variant="primary" disabled={busy} onClick={() => choose(latest)}>
              {uiText.recovery.restoreLatest(backupLabel(latest))}
            </Button>
            <div className="flex flex-wrap gap-2">
              {older.slice(0, OLDER_OFFERED).map((name) => (
                <Button key={name} variant="ghost" size="sm" disabled={busy} onClick={() => choose(name)}>
                  {uiText.recovery.restoreFrom(backupLabel(name))}
                </Button>
              ))}
            </div>
          </div>
        )}
        {backups !== null && latest === undefined && (
          <p className="text-[14px] text-muted">{uiText.recovery.noBackups}</p>
        )}
        <div className="flex flex-wrap gap-2">
          <Button size="sm" disabled={busy} onClick={() => choose(null)}>
            {uiText.recovery.startEmpty}
          </Button>
          <Button
            variant="ghost"
            size="sm"
            onClick={() => void revealDataFolder().catch((failure: unknown) => console.error(failure))}
          >
            <FolderOpen size={15} aria-hidden />
            {uiText.io.folder}
          </Button>
        </div>
        <p className="text-[12px] text-subtle">{uiText.recovery.kept}</p>
      </section>
    </div>
  );
}

export default RecoveryScreen;
