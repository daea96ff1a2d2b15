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

const runEnds = new Map<Delimiter, RegExp>();

/** Finds the next delimiter or line break: plain runs are found by the regular expression engine, not character by character. */
function runEnd(delimiter: Delimiter): RegExp {
  let re = runEnds.get(delimiter);
  if (!re) {
    re = new RegExp(`[\\r\\n${delimiter === "\t" ? "\\t" : delimiter}]`, "g");
    runEnds.set(delimiter, re);
  }
  return re;
}

/** A normalised table of delimited text; the delimiter is sniffed when not given. */
export function parseDelimited(input: string, delimiter: Delimiter = sniffDelimiter(input)): Table {
  const text = input.charCodeAt(0) === 0xfeff ? input.slice(1) : input;
  const delim = delimiter.charCodeAt(0);
  const stop = runEnd(delimiter);
  const n = text.length;
  // Normalised on the way: cells trimmed, blank rows never kept, rows padded at the end.
  const rows: string[][] = [];
  let width = 0;
  let row: string[] = [];
  let filled = false;
  let cell = "";
  const endCell = () => {
    const value = cell.trim();
    if (value !== "") filled = true;
    row.push(value);
    cell = "";
  };
  const endRow = () => {
    if (filled) {
      rows.push(row);
      if (row.length > width) width = row.length;
    }
    row = [];
    filled = false;
  };
  let pos = 0;
  while (pos < n) {
    const ch = text.charCodeAt(pos);
    if (ch === QUOTE && cell === "") {
      // Quoted: up to a lone closing quote; a doubled one is one quote; line breaks and delimiters are text.
      let from = pos + 1;
      for (;;) {
        const q = text.indexOf('"', from);
        if (q < 0) {
          cell += text.slice(from);
          pos = n;
          break;
        }
        cell += text.slice(from, q);
        if (text.charCodeAt(q + 1) === QUOTE) {
          cell += '"';
          from = q + 2;
        } else {
          pos = q + 1;
          break;
        }
      }
      continue;
    }
    if (ch === delim) {
      endCell();
      pos++;
      continue;
    }
    if (ch === LF || ch === CR) {
      endCell();
      endRow();
      pos += ch === CR && text.charCodeAt(pos + 1) === LF ? 2 : 1;
      continue;
    }
    // A plain run; quotes in it are ordinary characters, as are characters after a closing quote.
    stop.lastIndex = pos + 1;
    const found = stop.exec(text);
    const end = found === null ? n : found.index;
    cell = cell === "" ? text.slice(pos, end) : cell + text.slice(pos, end);
    pos = end;
  }
  if (cell !== "" || row.length > 0) {
    endCell();
    endRow();
  }
  for (const r of rows) while (r.length < width) r.push("");
  return rows;
}
