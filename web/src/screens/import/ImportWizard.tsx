import { ArrowLeft } from "lucide-react";
import { useMemo, useState } from "react";
import { uiText } from "../../i18n/language";
import { commitImport } from "../../io/importCommit";
import { NEW_SCHEDULE, initialRoles, withRole, wizardPreview, type ImportSource } from "../../io/importSource";
import { IMPORT_COLUMN_ROLES, type ImportColumnRole } from "../../io/tableParse";
import { dataStore } from "../../store/dataStore";
import { joinClassNames } from "../../ui/classNames";
import { Select } from "../../ui/controls/Select";
import { Button } from "../../ui/kit/Button";
import { Input } from "../../ui/kit/Input";
import { ColorDot } from "../../ui/kit/marks";
import { Switch } from "../../ui/kit/Switch";
import { ImportPreviewRow } from "./ImportPreviewRow";
import { ImportUpdateRow } from "./ImportUpdateRow";

export interface ImportWizardProps {
  source: ImportSource;
  onBack(): void;
}

const DURATIONS = [30, 45, 60, 90, 120];
const TABLE_ROWS = 8;
const UPDATE_ROWS = 50;
const FRESH_ROWS = 100;
const DUPLICATE_ROWS = 20;
const ERROR_ROWS = 6;

/** Columns, target and preview of one source, then the import as one undo step. */
export function ImportWizard({ source, onBack }: ImportWizardProps) {
  const schedules = dataStore((s) => s.schedules);
  const events = dataStore((s) => s.events);
  const timeFormat = dataStore((s) => s.settings.timeFormat);
  const [target, setTarget] = useState(() =>
    source.kind === "ics" || schedules.length === 0 ? NEW_SCHEDULE : schedules[0].id,
  );
  const [newName, setNewName] = useState(() => (source.name !== "" ? source.name : uiText.schedules.defaultName));
  const [hasHeader, setHasHeader] = useState(true);
  const [durationMin, setDurationMin] = useState(60);
  const [applyUpdates, setApplyUpdates] = useState(true);
  const [roles, setRoles] = useState<ImportColumnRole[]>(() => initialRoles(source, true));
  const [busy, setBusy] = useState(false);

  // A chosen schedule that has since gone leaves the choice at a new one.
  const targetId = target === NEW_SCHEDULE || schedules.some((s) => s.id === target) ? target : NEW_SCHEDULE;
  const preview = useMemo(
    () => wizardPreview(source, { roles, hasHeader, durationMin, target: targetId }, events),
    [source, roles, hasHeader, durationMin, targetId, events],
  );
  const { fresh, duplicates, updates } = preview.classification;
  const applied = applyUpdates ? updates.length : 0;
  const warningText = preview.warning === null ? null : uiText.io[preview.warning];

  const switchHeader = (on: boolean) => {
    setHasHeader(on);
    setRoles(initialRoles(source, on));
  };

  const commit = async () => {
    setBusy(true);
    try {
      const moved = await commitImport({
        classification: preview.classification,
        target: targetId,
        newScheduleName: newName,
        applyUpdates,
      });
      if (!moved) onBack();
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex flex-col gap-6">
      <div className="flex items-center gap-3">
        <Button variant="ghost" size="sm" onClick={onBack}>
          <ArrowLeft size={15} aria-hidden="true" />
          {uiText.io.back}
        </Button>
        <span className="truncate text-[15px] font-medium" data-source-name="">
          {source.name}
        </span>
      </div>

      {source.kind === "table" && (
        <section className="flex flex-col gap-3">
          <div className="flex flex-wrap items-center gap-5">
            <h2 className="text-[15px] font-medium">{uiText.io.mapTitle}</h2>
            <label className="flex items-center gap-2 text-[13px]">
              <Switch checked={hasHeader} onChange={switchHeader} label={uiText.io.hasHeader} />
              {uiText.io.hasHeader}
            </label>
            <label className="flex items-center gap-2 text-[13px] text-muted">
              {uiText.io.duration}
              <Select
                label={uiText.io.duration}
                className="w-[130px]"
                value={durationMin}
                options={DURATIONS.map((m) => ({ value: m, label: uiText.duration(m) }))}
                onChange={(m) => setDurationMin(Number(m))}
              />
            </label>
          </div>
          <TablePreview
            table={source.table}
            roles={roles}
            hasHeader={hasHeader}
            onRole={(c, role) => setRoles((r) => withRole(r, c, role))}
          />
        </section>
      )}

      <section className="flex flex-wrap items-end gap-4">
        <label className="flex flex-col gap-1.5">
          <span className="text-[12px] text-muted">{uiText.io.target}</span>
          <Select
            label={uiText.io.target}
            className="w-[240px]"
            value={targetId}
            options={[
              { value: NEW_SCHEDULE, label: uiText.io.newSchedule },
              ...schedules.map((s) => ({ value: s.id, label: s.name, icon: <ColorDot color={s.color} /> })),
            ]}
            onChange={(id) => setTarget(String(id))}
          />
        </label>
        {targetId === NEW_SCHEDULE && (
          <label className="flex flex-col gap-1.5">
            <span className="text-[12px] text-muted">{uiText.io.newScheduleName}</span>
            <Input
              className="w-[240px]"
              value={newName}
              onChange={(e) => setNewName(e.target.value)}
              aria-label={uiText.io.newScheduleName}
            />
          </label>
        )}
        <div className="flex flex-wrap gap-x-4 gap-y-1 pb-2 text-[13px]" data-counts="">
          <span>{uiText.io.ready(fresh.length)}</span>
          {updates.length > 0 && <span>{uiText.io.updates(updates.length)}</span>}
          {duplicates.length > 0 && <span className="text-muted">{uiText.io.dupes(duplicates.length)}</span>}
          {preview.errors.length > 0 && <span className="text-now">{uiText.io.errors(preview.errors.length)}</span>}
          {source.kind === "ics" && source.skipped > 0 && (
            <span className="text-muted">{uiText.io.icsSkipped(source.skipped)}</span>
          )}
        </div>
      </section>

      {updates.length > 0 && (
        <section className="flex flex-col gap-2">
          <label className="flex items-center gap-2 text-[13px]">
            <Switch checked={applyUpdates} onChange={setApplyUpdates} label={uiText.io.updateToggle} />
            {uiText.io.updateToggle} · {uiText.io.updates(updates.length)}
          </label>
          <ul className={joinClassNames("flex flex-col", !applyUpdates && "opacity-50")}>
            {updates.slice(0, UPDATE_ROWS).map((u) => (
              <ImportUpdateRow key={u.before.id} update={u} timeFormat={timeFormat} />
            ))}
          </ul>
        </section>
      )}

      <section className="flex flex-col gap-2">
        <h2 className="text-[15px] font-medium">{uiText.io.preview}</h2>
        {fresh.length === 0 && duplicates.length === 0 && updates.length === 0 ? (
          <p className="text-[13px] text-muted" data-preview-empty="">
            {warningText ?? uiText.io.nothing}
          </p>
        ) : (
          <ul className="flex flex-col">
            {fresh.slice(0, FRESH_ROWS).map((d, i) => (
              <ImportPreviewRow key={`f${i}`} draft={d} timeFormat={timeFormat} />
            ))}
            {duplicates.slice(0, DUPLICATE_ROWS).map((d, i) => (
              <ImportPreviewRow key={`d${i}`} draft={d} timeFormat={timeFormat} duplicate />
            ))}
          </ul>
        )}
        {preview.errors.length > 0 && (
          <ul className="flex flex-col text-[13px] text-now" data-row-errors="">
            {preview.errors.slice(0, ERROR_ROWS).map((e) => (
              <li key={e.row}>{uiText.io.rowErr(e.row, uiText.io.reasons[e.reason])}</li>
            ))}
            {preview.errors.length > ERROR_ROWS && <li>+ {preview.errors.length - ERROR_ROWS}</li>}
          </ul>
        )}
      </section>

      <div>
        <Button
          variant="primary"
          disabled={busy || (fresh.length === 0 && applied === 0)}
          onClick={() => void commit()}
        >
          {applied > 0 ? uiText.io.commitWithUpdates(fresh.length, applied) : uiText.io.commit(fresh.length)}
        </Button>
      </div>
    </div>
  );
}

interface TablePreviewProps {
  table: readonly (readonly string[])[];
  roles: readonly ImportColumnRole[];
  hasHeader: boolean;
  onRole(column: number, role: ImportColumnRole): void;
}

function TablePreview({ table, roles, hasHeader, onRole }: TablePreviewProps) {
  const options = IMPORT_COLUMN_ROLES.map((r) => ({ value: r, label: uiText.io.roles[r] }));
  return (
    <div className="scroll overflow-x-auto rounded-[12px] border border-glass">
      <table className="w-full border-collapse text-[13px]">
        <thead>
          <tr>
            {roles.map((role, c) => (
              <th key={c} className="min-w-[130px] p-2 text-left font-normal" data-role-column={c}>
                <Select
                  label={`${uiText.io.mapTitle} ${c + 1}`}
                  className={joinClassNames("w-full", role !== "skip" && "border-lavender text-lavender-fg")}
                  value={role}
                  options={options}
                  onChange={(r) => onRole(c, r)}
                />
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {table.slice(0, TABLE_ROWS).map((row, r) => (
            <tr key={r} className={joinClassNames("border-t border-glass", r === 0 && hasHeader && "opacity-50")}>
              {row.map((cell, c) => (
                <td
                  key={c}
                  className={joinClassNames("max-w-[220px] truncate px-3 py-1.5", roles[c] === "skip" && "text-subtle")}
                  title={cell}
                >
                  {cell}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      {table.length > TABLE_ROWS && (
        <p className="border-t border-glass px-3 py-1.5 text-[12px] text-muted">+ {table.length - TABLE_ROWS}</p>
      )}
    </div>
  );
}
