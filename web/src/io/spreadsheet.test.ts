import * as XLSX from "@e965/xlsx";
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { nodeWorkers } from "../../fuzz/nodeWorker";
import { uiText } from "../i18n/language";
import { readSpreadsheet as readInWorker, type ReaderWorker, type ReadOptions } from "./spreadsheet";

const startWorker = nodeWorkers();
const readSpreadsheet = (bytes: Uint8Array, options: ReadOptions = {}) =>
  readInWorker(bytes, { startWorker, ...options });

type CellSpec = { v: unknown; t: "n" | "s" | "b"; z?: string };

function workbook(sheets: Record<string, Record<string, CellSpec>>, bookType: "xlsx" | "xls" = "xlsx"): Uint8Array {
  const book = XLSX.utils.book_new();
  for (const [name, cells] of Object.entries(sheets)) {
    const sheet: XLSX.WorkSheet = {};
    for (const [address, cell] of Object.entries(cells)) sheet[address] = { ...cell } as XLSX.CellObject;
    const addresses = Object.keys(cells);
    if (addresses.length > 0) sheet["!ref"] = `A1:${addresses.sort().at(-1)}`;
    XLSX.utils.book_append_sheet(book, sheet, name);
  }
  return new Uint8Array(XLSX.write(book, { type: "array", bookType }) as ArrayBuffer);
}

/** The .xlsx with the first sheet's stated used range replaced, as some programs write it. */
function withStatedRange(bytes: Uint8Array, ref: string): Uint8Array {
  const zip = XLSX.CFB.read(bytes, { type: "array" });
  const entry = XLSX.CFB.find(zip, "/xl/worksheets/sheet1.xml");
  if (!entry) throw new Error("no first sheet in the test workbook");
  const xml = new TextDecoder().decode(entry.content as Uint8Array);
  entry.content = new TextEncoder().encode(xml.replace(/<dimension ref="[^"]*"\/>/, `<dimension ref="${ref}"/>`));
  return new Uint8Array(XLSX.CFB.write(zip, { fileType: "zip", type: "array" }) as ArrayBuffer);
}

// 27 October 2026 is serial 46322; 9:30 is 0.3958333.
const DAY = 46322;
const NINE_THIRTY = 9.5 / 24;

describe("readSpreadsheet", () => {
  it.each(["xlsx", "xls"] as const)(
    "reads date, time and date-time cells of %s as the table reader expects",
    async (bookType) => {
      const bytes = workbook(
        {
          Пары: {
            A1: { v: "Дата", t: "s" },
            B1: { v: "Начало", t: "s" },
            C1: { v: "Тема", t: "s" },
            D1: { v: "Число", t: "s" },
            A2: { v: DAY, t: "n", z: "dd.mm.yyyy" },
            B2: { v: NINE_THIRTY, t: "n", z: "h:mm" },
            C2: { v: "Лекция", t: "s" },
            D2: { v: 0.25, t: "n", z: "0.00%" },
            A3: { v: DAY + NINE_THIRTY, t: "n", z: "m/d/yy h:mm" },
            C3: { v: "  Семинар ", t: "s" },
            D3: { v: 1234.5, t: "n", z: "#,##0.00" },
          },
          Второй: { A1: { v: "не читается", t: "s" } },
        },
        bookType,
      );
      const result = await readSpreadsheet(bytes);
      expect(result.sheets).toEqual(["Пары", "Второй"]);
      expect(result.table).toEqual([
        ["Дата", "Начало", "Тема", "Число"],
        ["27.10.2026", "09:30", "Лекция", "25.00%"],
        ["27.10.2026 09:30", "", "Семинар", "1,234.50"],
      ]);
    },
  );

  it("reads a sheet whose stated range is the whole grid by its present cells", async () => {
    const bytes = withStatedRange(
      workbook({ Лист1: { A1: { v: "Тема", t: "s" }, B3: { v: "Лекция", t: "s" } } }),
      "A1:XFD1048576",
    );
    const started = Date.now();
    const result = await readSpreadsheet(bytes);
    expect(result.table).toEqual([
      ["Тема", ""],
      ["", "Лекция"],
    ]);
    // A walk of the stated range would take minutes and gigabytes.
    expect(Date.now() - started).toBeLessThan(5000);
  });

  it("gives an empty table for a sheet without cells", async () => {
    const result = await readSpreadsheet(workbook({ Пусто: {} }));
    expect(result).toEqual({ table: [], sheets: ["Пусто"] });
  });

  it("rejects bytes that are no workbook", async () => {
    await expect(readSpreadsheet(Uint8Array.from([0x50, 0x4b, 0x03, 0x04, 1, 2, 3]))).rejects.toThrow();
  });

  it("ends a read that never returns after the time limit, without holding the page, and reads the next file", async () => {
    // A damaged .xls on which the library loops for good.
    const damaged = new Uint8Array(readFileSync(new URL("../../fuzz/found/spreadsheet-hang.xls", import.meta.url)));
    let ticks = 0;
    const ticker = setInterval(() => ticks++, 20);
    try {
      await expect(readSpreadsheet(damaged, { timeLimitMs: 1500 })).rejects.toThrow(uiText.io.readTooLong);
    } finally {
      clearInterval(ticker);
    }
    expect(ticks).toBeGreaterThan(0);
    const next = await readSpreadsheet(workbook({ Лист1: { A1: { v: "Тема", t: "s" } } }, "xls"));
    expect(next.table).toEqual([["Тема"]]);
  });

  it("counts the time limit from the moment the library is loaded, not from the worker's start", async () => {
    // A worker that loads slower than the read limit, then reads at once, or never answers.
    const slowLoading = (answers: boolean) => (): ReaderWorker => {
      const worker: ReaderWorker = {
        onmessage: null,
        onerror: null,
        postMessage: () => {
          setTimeout(() => {
            worker.onmessage?.({ data: { ready: true } });
            if (answers)
              setTimeout(() => worker.onmessage?.({ data: { result: { table: [["A"]], sheets: ["Лист1"] } } }), 5);
          }, 300);
        },
        terminate: () => undefined,
      };
      return worker;
    };
    await expect(
      readInWorker(new Uint8Array(1), { startWorker: slowLoading(true), timeLimitMs: 100 }),
    ).resolves.toEqual({
      table: [["A"]],
      sheets: ["Лист1"],
    });
    await expect(
      readInWorker(new Uint8Array(1), { startWorker: slowLoading(false), timeLimitMs: 100 }),
    ).rejects.toThrow(uiText.io.readTooLong);
  });
});
