// Delimited text (tab, ";" or ","), as spreadsheet programs copy and save it.
import type { Table } from "./tableParse";

export type Delimiter = "\t" | ";" | ",";

const CANDIDATES: readonly Delimiter[] = ["\t", ";", ","];
const SNIFF_LINES = 10;

/** The candidate seen most often outside double quotes in the first ten lines; tab on a tie at 0. */
export function sniffDelimiter(text: string): Delimiter {
  let end = 0;
  for (let lines = 0; end < text.length && lines < SNIFF_LINES; lines++) {
    const next = text.indexOf("\n", end);
    end = next < 0 ? text.length : next + 1;
  }
  const counts = [0, 0, 0];
  let quoted = false;
  for (let i = 0; i < end; i++) {
    const ch = text.charCodeAt(i);
    if (ch === 34) quoted = !quoted;
    else if (!quoted) {
      if (ch === 9) counts[0]++;
      else if (ch === 59) counts[1]++;
      else if (ch === 44) counts[2]++;
    }
  }
  let best = 0;
  for (let c = 1; c < counts.length; c++) if (counts[c] > counts[best]) best = c;
  return CANDIDATES[best];
}

/** Every cell trimmed, rows whose cells are all empty dropped, every row padded to the longest. */
export function normalizeTable(rows: readonly (readonly unknown[])[]): string[][] {
  const out: string[][] = [];
  let width = 0;
  for (const row of rows) {
    const cells = Array.from(row, (cell) => (cell === null || cell === undefined ? "" : String(cell)).trim());
    if (cells.every((c) => c === "")) continue;
    if (cells.length > width) width = cells.length;
    out.push(cells);
  }
  for (const row of out) while (row.length < width) row.push("");
  return out;
}

const QUOTE = 34;
const CR = 13;
const LF = 10;

/** A normalised table of delimited text; the delimiter is sniffed when not given. */
export function parseDelimited(input: string, delimiter: Delimiter = sniffDelimiter(input)): Table {
  const text = input.charCodeAt(0) === 0xfeff ? input.slice(1) : input;
  const delim = delimiter.charCodeAt(0);
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  // Plain runs are copied with one slice instead of character by character.
  let runStart = -1;
  let quoted = false;
  const n = text.length;
  const flushRun = (i: number) => {
    if (runStart >= 0) {
      cell += text.slice(runStart, i);
      runStart = -1;
    }
  };
  for (let i = 0; i < n; i++) {
    const ch = text.charCodeAt(i);
    if (quoted) {
      if (ch === QUOTE) {
        flushRun(i);
        if (text.charCodeAt(i + 1) === QUOTE) {
          cell += '"';
          i++;
        } else quoted = false;
      } else if (runStart < 0) runStart = i;
      continue;
    }
    if (ch === QUOTE && cell === "" && runStart < 0) {
      quoted = true;
    } else if (ch === delim) {
      flushRun(i);
      row.push(cell);
      cell = "";
    } else if (ch === LF || ch === CR) {
      flushRun(i);
      row.push(cell);
      cell = "";
      rows.push(row);
      row = [];
      if (ch === CR && text.charCodeAt(i + 1) === LF) i++;
    } else if (runStart < 0) runStart = i;
  }
  flushRun(n);
  if (cell !== "" || row.length > 0) {
    row.push(cell);
    rows.push(row);
  }
  return normalizeTable(rows);
}
