// The reading worker: the spreadsheet library reads one workbook per message
// here, away from the page, so a damaged file that keeps the library busy
// for good freezes nothing and can be ended (see readSpreadsheet).
import * as XLSX from "@e965/xlsx";
import { readWorkbook, type Library, type SpreadsheetAnswer } from "./spreadsheetRead";

const scope = self as unknown as {
  onmessage: ((event: { data: Uint8Array }) => void) | null;
  postMessage(answer: SpreadsheetAnswer | { readonly ready: true }): void;
};

scope.onmessage = ({ data }) => {
  let answer: SpreadsheetAnswer;
  try {
    answer = { result: readWorkbook(XLSX as unknown as Library, data) };
  } catch (failure) {
    answer = { failure: failure instanceof Error ? failure.message : String(failure) };
  }
  scope.postMessage(answer);
};
// The library is loaded now: the reader's clock starts here, so a slow first
// load on a busy machine never counts as a damaged file.
scope.postMessage({ ready: true });
