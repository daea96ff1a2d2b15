// Generated inputs for the import readers: none may throw where it must not,
// and none may take more than 100 ms. The spreadsheet reader runs in its
// worker as in the page: a workbook it never finishes is ended by the time
// limit, which is counted apart. FUZZ_RUNS sets the number of inputs per
// reader (default 100,000).
import * as XLSX from "@e965/xlsx";
import fc from "fast-check";
import { writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it, vi } from "vitest";
import { parseDelimited } from "../src/io/delimited";
import { parseIcs } from "../src/io/icsRead";
import { uiText } from "../src/i18n/language";
import { readSpreadsheet, type ReadOptions } from "../src/io/spreadsheet";
import { IMPORT_COLUMN_ROLES, guessColumnRoles, parseTableRows } from "../src/io/tableParse";
import { decodeText } from "../src/io/textBytes";
import { nodeWorkers } from "./nodeWorker";

const RUNS = Number(process.env.FUZZ_RUNS ?? 100_000);
const LIMIT_MS = 100;
// A workbook is read in the worker, which holds no page: a read may take
// longer there, but it must end well before the time limit below.
const WORKER_LIMIT_MS = 1_000;
const SEED = Number(process.env.FUZZ_SEED ?? 20261027);
// The reader's time limit in this run: far above any read that finishes, far
// below the page's own, so an endless read costs the run little.
const READ_LIMIT_MS = 2_000;

interface Tally {
  limit: number;
  inputs: number;
  slowest: number;
  slow: unknown[];
  thrown: unknown[];
  rejected: number;
}

const tally = (limit = LIMIT_MS): Tally => ({ limit, inputs: 0, slowest: 0, slow: [], thrown: [], rejected: 0 });

/**
 * Times one input; an input over the limit is timed twice more, so a pause of
 * the shared machine is not taken for it. `exempt` tells an input that was
 * ended on purpose (it is counted by the caller).
 */
async function measure<T>(
  t: Tally,
  input: T,
  run: (input: T) => unknown,
  mayReject = false,
  exempt = () => false,
): Promise<void> {
  const time = async (): Promise<number> => {
    const started = performance.now();
    try {
      await run(input);
    } catch (failure) {
      if (mayReject) t.rejected++;
      else t.thrown.push({ input, failure: String(failure) });
    }
    return performance.now() - started;
  };
  t.inputs++;
  let ms = await time();
  if (exempt()) return;
  if (ms > t.limit) {
    process.stdout.write(`slow input (${ms.toFixed(0)} ms): ${JSON.stringify(describeInput(input)).slice(0, 300)}\n`);
    ms = Math.min(ms, await time(), await time());
  }
  t.slowest = Math.max(t.slowest, ms);
  if (ms > t.limit) t.slow.push(input);
}

function describeInput(input: unknown): unknown {
  return input instanceof Uint8Array ? `${input.length} bytes, starting ${[...input.subarray(0, 8)].join(",")}` : input;
}

function report(name: string, t: Tally): void {
  console.log(
    `${name}: ${t.inputs} inputs, slowest ${t.slowest.toFixed(1)} ms (limit ${t.limit} ms), ${t.thrown.length} thrown, ${t.rejected} rejected, ${t.slow.length} over the limit`,
  );
  expect(t.inputs).toBeGreaterThanOrEqual(RUNS);
  expect(t.thrown).toEqual([]);
  expect(t.slow).toEqual([]);
}

const samples = <T>(arb: fc.Arbitrary<T>, n: number, offset: number): T[] =>
  fc.sample(arb, { numRuns: n, seed: SEED + offset });

// ---- iCalendar ----

const digits = (n: number) => fc.stringMatching(new RegExp(`^\\d{${n}}$`));
const dateValue = fc.oneof(
  fc.tuple(digits(8), fc.constantFrom("", "T"), digits(6), fc.constantFrom("", "Z")).map((p) => p.join("")),
  fc.constantFrom(
    "20261027",
    "20261027T090000Z",
    "20261345",
    "99991231T235960",
    "00000000",
    "2026102",
    "20261027T0900",
  ),
  fc.string({ maxLength: 20 }),
);
const icsLine = fc.oneof(
  fc
    .tuple(
      fc.constantFrom("DTSTART", "DTEND", "EXDATE", "RECURRENCE-ID"),
      fc.constantFrom(
        "",
        ";VALUE=DATE",
        ";TZID=Europe/Berlin",
        ';TZID="America/New_York"',
        ";TZID=Nowhere/Zone",
        ";TZID=/x/y/",
      ),
      dateValue,
    )
    .map(([n, p, v]) => `${n}${p}:${v}`),
  fc
    .tuple(
      fc.constantFrom("FREQ=DAILY", "FREQ=WEEKLY", "FREQ=MONTHLY", "FREQ="),
      fc.constantFrom("", ";INTERVAL=2", ";INTERVAL=-1", ";INTERVAL=x"),
      fc.constantFrom("", ";COUNT=5", ";COUNT=999999999999", ";COUNT=0", ";UNTIL=20261231T235959Z", ";UNTIL=2026"),
      fc.constantFrom("", ";BYDAY=MO,WE", ";BYDAY=1MO,-1FR", ";BYDAY=,,", ";BYDAY=99ZZ"),
    )
    .map((p) => `RRULE:${p.join("")}`),
  fc
    .tuple(
      fc.constantFrom("SUMMARY", "LOCATION", "DESCRIPTION", "CATEGORIES", "UID", "URL", "X-WR-CALNAME", "DURATION"),
      fc.string({ maxLength: 40, unit: "binary" }),
    )
    .map(([n, v]) => `${n}:${v}`),
  fc.constantFrom(
    "BEGIN:VEVENT",
    "END:VEVENT",
    "BEGIN:VALARM",
    "END:VALARM",
    "BEGIN:VCALENDAR",
    "END:VCALENDAR",
    "begin:vevent",
    "DURATION:PT1H30M",
    "DURATION:P1W",
    " folded",
    "\tfolded",
  ),
  fc.string({ maxLength: 60, unit: "binary" }),
);
const icsText = fc
  .tuple(fc.array(icsLine, { maxLength: 40 }), fc.constantFrom("\r\n", "\n", "\r"))
  .map(([lines, eol]) => lines.join(eol));

// ---- delimited text and tables ----

const cellText = fc.oneof(
  fc.constantFrom(
    "",
    " ",
    '"',
    '""',
    '"a""b"',
    "27.10.2026",
    "9:00",
    "9:00-10:30",
    "Лекция",
    "12.05",
    "46322.5",
    "31.02.2026",
    "9 до 10",
    "27 октября 2026, 9:00",
    "2026-10-27T09:00",
    "24:30",
  ),
  fc.string({ maxLength: 20, unit: "binary" }),
);
const delimitedText = fc
  .tuple(
    fc.array(fc.array(cellText, { maxLength: 8 }), { maxLength: 30 }),
    fc.constantFrom("\t", ";", ",", " "),
    fc.constantFrom("\n", "\r\n", "\r"),
  )
  .map(([rows, d, eol]) => rows.map((r) => r.join(d)).join(eol));
const table = fc.array(fc.array(cellText, { maxLength: 8 }), { maxLength: 30 });
const roles = fc.array(fc.constantFrom(...IMPORT_COLUMN_ROLES), { maxLength: 8 });

// ---- workbooks ----

function seedWorkbooks(): Uint8Array[] {
  const book = XLSX.utils.book_new();
  const sheet = XLSX.utils.aoa_to_sheet([
    ["Дата", "Начало", "Тема", "Место"],
    [46322, 0.375, "Лекция", "Ауд. 214"],
    [46323.5, "", "Семинар", ""],
  ]);
  for (const address of ["A2", "A3"]) (sheet[address] as XLSX.CellObject).z = "dd.mm.yyyy";
  (sheet.B2 as XLSX.CellObject).z = "h:mm";
  XLSX.utils.book_append_sheet(book, sheet, "Пары");
  return (["xlsx", "xls", "biff8", "ods"] as const).map(
    (bookType) => new Uint8Array(XLSX.write(book, { type: "array", bookType }) as ArrayBuffer),
  );
}

/** The sheet XML of an .xlsx changed, then zipped again: the reader gets past the container. */
function mutateSheetXml(bytes: Uint8Array, edit: (xml: string) => string): Uint8Array {
  const zip = XLSX.CFB.read(bytes, { type: "array" });
  const entry = XLSX.CFB.find(zip, "/xl/worksheets/sheet1.xml");
  if (entry) entry.content = new TextEncoder().encode(edit(new TextDecoder().decode(entry.content as Uint8Array)));
  return new Uint8Array(XLSX.CFB.write(zip, { fileType: "zip", type: "array" }) as ArrayBuffer);
}

const xmlEdit = fc.oneof(
  fc
    .constantFrom("A1:D3", "A1:XFD1048576", "Z9:A1", "A1", "", "A0:B-1", "XFE1:XFE2")
    .map((ref) => (xml: string) => xml.replace(/<dimension ref="[^"]*"\/>/, `<dimension ref="${ref}"/>`)),
  fc
    .tuple(fc.constantFrom('r="A2"', 'r="XFD1048576"', 'r="A99999999"', 'r=""', 't="d"', 't="e"', 's="999"'), fc.nat(5))
    .map(([attr, n]) => (xml: string) => {
      let i = 0;
      return xml.replace(/r="[A-Z]+\d+"/g, (m) => (i++ === n ? attr : m));
    }),
  fc.tuple(fc.nat(4000), fc.nat(200), fc.string({ maxLength: 30 })).map(
    ([at, cut, text]) =>
      (xml: string) =>
        xml.slice(0, at) + text + xml.slice(at + cut),
  ),
);

const byteEdit = fc
  .tuple(fc.array(fc.tuple(fc.nat(), fc.nat(255)), { minLength: 1, maxLength: 8 }), fc.option(fc.nat()))
  .map(([flips, cut]) => (bytes: Uint8Array) => {
    const out = Uint8Array.from(bytes);
    for (const [at, value] of flips) out[at % out.length] = value;
    return cut === null ? out : out.subarray(0, cut % out.length);
  });

describe("fuzz", () => {
  it(`parseIcs never throws and stays under ${LIMIT_MS} ms`, async () => {
    const t = tally();
    for (const text of samples(icsText, RUNS, 1)) await measure(t, text, (x) => parseIcs(x, ""));
    report("parseIcs", t);
  });

  it(`parseDelimited (and the byte decoding before it) stays under ${LIMIT_MS} ms`, async () => {
    const t = tally();
    const encoder = new TextEncoder();
    for (const text of samples(delimitedText, RUNS, 2))
      await measure(t, text, (x) => parseDelimited(decodeText(encoder.encode(x))));
    report("parseDelimited", t);
  });

  it(`guessColumnRoles and parseTableRows never throw and stay under ${LIMIT_MS} ms`, async () => {
    const t = tally();
    for (const [rows, given, hasHeader] of samples(fc.tuple(table, roles, fc.boolean()), RUNS, 3)) {
      await measure(t, { rows, given, hasHeader }, ({ rows: r, given: g, hasHeader: h }) => {
        parseTableRows(r, guessColumnRoles(r, h), { hasHeader: h, scheduleId: "", defaultDurationMin: 60 });
        parseTableRows(r, g, { hasHeader: h, scheduleId: "", defaultDurationMin: 60 });
      });
    }
    report("parseTableRows", t);
  });

  it(`readSpreadsheet of mutated workbooks rejects, reads under ${WORKER_LIMIT_MS} ms, or is ended by its time limit`, async () => {
    const seeds = seedWorkbooks();
    const t = tally(WORKER_LIMIT_MS);
    const options: ReadOptions = { startWorker: nodeWorkers(true), timeLimitMs: READ_LIMIT_MS };
    // A new worker takes seconds to start here (the TypeScript hooks, the
    // library): one is started with a good read before timed inputs go to it.
    const warmUp = () => readSpreadsheet(seeds[0], { ...options, timeLimitMs: 120_000 });
    const ended: string[] = [];
    let wasEnded = false;
    const read = async (bytes: Uint8Array): Promise<void> => {
      wasEnded = false;
      try {
        await readSpreadsheet(bytes, options);
      } catch (failure) {
        if (!(failure instanceof Error && failure.message === uiText.io.readTooLong)) throw failure;
        wasEnded = true;
        const file = join(tmpdir(), `trelvik-fuzz-ended-${ended.length + 1}.bin`);
        writeFileSync(file, bytes);
        ended.push(file);
        await warmUp();
      }
    };
    // The library reports odd records on the console; millions of such lines would only slow the run.
    for (const level of ["log", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => undefined);
    await warmUp();
    const cases = samples(fc.tuple(fc.nat(seeds.length - 1), fc.boolean(), xmlEdit, byteEdit), RUNS, 4);
    for (const [seed, structural, edit, flip] of cases) {
      const bytes = structural && seed === 0 ? mutateSheetXml(seeds[0], edit) : flip(seeds[seed]);
      // The case about to run, on disk: a run that never ends names the input that hangs.
      if (process.env.FUZZ_TRACE) writeFileSync(process.env.FUZZ_TRACE, bytes);
      await measure(t, bytes, read, true, () => wasEnded);
    }
    vi.restoreAllMocks();
    console.log(
      `readSpreadsheet: ${ended.length} ended by the ${READ_LIMIT_MS} ms time limit${ended.length > 0 ? ` (kept as ${ended.slice(0, 3).join(", ")}${ended.length > 3 ? ", …" : ""})` : ""}`,
    );
    report("readSpreadsheet", t);
  });
});
