// What the paste and file panels hand to the import wizard, and how a file
// becomes one.
import { classifyImport, type ImportClassification } from "./classify";
import { parseDelimited } from "./delimited";
import { parseIcsFile } from "./icsRead";
import { readSpreadsheet } from "./spreadsheet";
import { guessColumnRoles, parseTableRows, type ImportColumnRole, type ImportRowError, type Table } from "./tableParse";
import { decodeText } from "./textBytes";
import type { Event, EventDraft } from "../model/records";

export type ImportSource =
  | { readonly kind: "table"; readonly table: Table; readonly name: string }
  | { readonly kind: "ics"; readonly drafts: readonly EventDraft[]; readonly skipped: number; readonly name: string };

export type FileKind = "csv" | "xlsx" | "ics";

export const FILE_EXTENSIONS: Readonly<Record<FileKind, readonly string[]>> = {
  csv: ["csv", "tsv", "txt"],
  xlsx: ["xlsx", "xls"],
  ics: ["ics"],
};

/** The name without one of the kind's extensions (in any case). */
export function baseName(name: string, kind: FileKind): string {
  const dot = name.lastIndexOf(".");
  if (dot < 0) return name;
  return FILE_EXTENSIONS[kind].includes(name.slice(dot + 1).toLowerCase()) ? name.slice(0, dot) : name;
}

/** The source a file's bytes make; throws what the spreadsheet reader throws. */
export async function fileSource(kind: FileKind, name: string, bytes: Uint8Array): Promise<ImportSource> {
  if (kind === "xlsx")
    return { kind: "table", table: (await readSpreadsheet(bytes)).table, name: baseName(name, kind) };
  const text = decodeText(bytes);
  if (kind === "csv") return { kind: "table", table: parseDelimited(text), name: baseName(name, kind) };
  const { drafts, skipped, calendarName } = await parseIcsFile(text, "");
  return { kind: "ics", drafts, skipped, name: calendarName ?? baseName(name, kind) };
}

export const NEW_SCHEDULE = "__new__";

export interface WizardSettings {
  readonly roles: readonly ImportColumnRole[];
  readonly hasHeader: boolean;
  readonly durationMin: number;
  /** A schedule id or NEW_SCHEDULE. */
  readonly target: string;
}

export interface WizardPreview {
  readonly drafts: readonly EventDraft[];
  readonly errors: readonly ImportRowError[];
  readonly classification: ImportClassification;
  /** Tables only: what the column roles still lack. */
  readonly warning: "noTitleCol" | "noDateCol" | null;
}

/** Drafts, row errors and their classification against the stored events, for the wizard's settings. */
export function wizardPreview(source: ImportSource, settings: WizardSettings, stored: readonly Event[]): WizardPreview {
  const target = settings.target === NEW_SCHEDULE ? null : settings.target;
  if (source.kind === "ics") {
    return {
      drafts: source.drafts,
      errors: [],
      classification: classifyImport(source.drafts, stored, target),
      warning: null,
    };
  }
  const has = (role: ImportColumnRole) => settings.roles.includes(role);
  const warning = !has("title") ? "noTitleCol" : !has("date") && !has("start") ? "noDateCol" : null;
  const { drafts, errors } =
    warning === null
      ? parseTableRows(source.table, settings.roles, {
          hasHeader: settings.hasHeader,
          scheduleId: "",
          defaultDurationMin: settings.durationMin,
        })
      : { drafts: [], errors: [] };
  return { drafts, errors, classification: classifyImport(drafts, stored, target), warning };
}

/** Column c takes the role; any other column that held it (but "skip") goes back to "skip". */
export function withRole(
  roles: readonly ImportColumnRole[],
  column: number,
  role: ImportColumnRole,
): ImportColumnRole[] {
  return roles.map((r, c) => (c === column ? role : role !== "skip" && r === role ? "skip" : r));
}

export function initialRoles(source: ImportSource, hasHeader: boolean): ImportColumnRole[] {
  return source.kind === "table" ? guessColumnRoles(source.table, hasHeader) : [];
}
