// The first sheet of an .xlsx or .xls workbook as a table of texts, read
// with the spreadsheet library handed in. It runs in the reading worker
// (spreadsheet.worker.ts); readSpreadsheet in spreadsheet.ts is the page's way in.
import { dayFractionMinutes, timeText } from "../model/clockTimes";
import { normalizeTable } from "./delimited";
import type { Table } from "./tableParse";

export interface SpreadsheetResult {
  readonly table: Table;
  readonly sheets: readonly string[];
}

/** The worker's answer to one workbook. */
export type SpreadsheetAnswer = { readonly result: SpreadsheetResult } | { readonly failure: string };

/** The few parts of the library's cell that are read here. */
interface Cell {
  readonly t?: string;
  readonly v?: unknown;
  readonly w?: string;
  readonly z?: string | number;
}

type Sheet = Record<string, unknown>;

export interface Library {
  read(
    data: Uint8Array,
    options: Record<string, unknown>,
  ): {
    SheetNames: string[];
    Sheets: Record<string, Sheet | undefined>;
    Workbook?: { WBProps?: { date1904?: boolean } };
  };
  utils: {
    decode_range(ref: string): { s: { r: number; c: number }; e: { r: number; c: number } };
    decode_cell(address: string): { r: number; c: number };
  };
  SSF: {
    is_date(format: string | number): boolean;
    parse_date_code(value: number, options?: { date1904?: boolean }): { y: number; m: number; d: number } | null;
  };
}

const pad2 = (n: number): string => String(n).padStart(2, "0");

/** dd.MM.yyyy, HH:mm or both, as the table reader expects them. */
function dateCellText(value: number, lib: Library, date1904: boolean): string | null {
  const whole = Math.floor(value);
  const time = timeText(dayFractionMinutes(value - whole));
  if (value < 1) return time;
  const parts = lib.SSF.parse_date_code(whole, { date1904 });
  if (!parts || !Number.isFinite(parts.y)) return null;
  const date = `${pad2(parts.d)}.${pad2(parts.m)}.${String(parts.y).padStart(4, "0")}`;
  return value === whole ? date : `${date} ${time}`;
}

function cellText(cell: Cell | undefined, lib: Library, date1904: boolean): string {
  if (!cell || cell.v === undefined || cell.v === null) return "";
  if (cell.t === "n" && typeof cell.v === "number" && Number.isFinite(cell.v) && cell.v >= 0 && cell.z !== undefined) {
    let isDate = false;
    try {
      isDate = cell.z !== "General" && lib.SSF.is_date(cell.z);
    } catch {
      isDate = false;
    }
    if (isDate) {
      const text = dateCellText(cell.v, lib, date1904);
      if (text !== null) return text;
    }
  }
  if (typeof cell.w === "string") return cell.w;
  return String(cell.v);
}

/**
 * The first sheet of a workbook. Only cells that are there are walked: a
 * sheet may state a used range of a million rows (A1:XFD1048576) around a
 * handful of cells, and its empty rows are never built.
 */
export function readWorkbook(lib: Library, bytes: Uint8Array): SpreadsheetResult {
  const book = lib.read(bytes, { type: "array", cellDates: false, cellNF: true, cellHTML: false, cellFormula: false });
  const sheets = [...book.SheetNames];
  const first = sheets.length > 0 ? book.Sheets[sheets[0]] : undefined;
  const ref = first?.["!ref"];
  if (!first || typeof ref !== "string" || ref === "") return { table: [], sheets };
  const range = lib.utils.decode_range(ref);
  const date1904 = book.Workbook?.WBProps?.date1904 === true;

  // Present cells by row, then the table from the first row and column of the range.
  const byRow = new Map<number, Map<number, string>>();
  let lastCol = -1;
  for (const address of Object.keys(first)) {
    if (address.charCodeAt(0) === 33 /* "!" */) continue;
    const { r, c } = lib.utils.decode_cell(address);
    if (r < range.s.r || r > range.e.r || c < range.s.c || c > range.e.c) continue;
    const text = cellText(first[address] as Cell, lib, date1904);
    if (text.trim() === "") continue;
    let row = byRow.get(r);
    if (!row) byRow.set(r, (row = new Map()));
    row.set(c, text);
    if (c > lastCol) lastCol = c;
  }
  const rows = [...byRow.keys()]
    .sort((a, b) => a - b)
    .map((r) => {
      const cells = byRow.get(r) as Map<number, string>;
      return Array.from({ length: lastCol - range.s.c + 1 }, (_, i) => cells.get(range.s.c + i) ?? "");
    });
  return { table: normalizeTable(rows), sheets };
}
