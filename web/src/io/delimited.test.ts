import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { describe, expect, it } from "vitest";
import { normalizeTable, parseDelimited, sniffDelimiter } from "./delimited";
import { decodeText } from "./textBytes";

describe("sniffDelimiter", () => {
  it.each<[string, string, string]>([
    ["tabs win over commas inside quoted cells", '"a, b, c"\td\n"e, f"\tg', "\t"],
    ["three semicolons and five commas per line", "a;b;c;d,1,2,3,4,5\na;b;c;d,1,2,3,4,5", ","],
    ["one column without any candidate", "один\nдва\nтри", "\t"],
    ["delimiters inside quotes do not count", '"a;b;c;d",x,y\n"1;2;3;4",5,6', ","],
    ["a tie goes to the earlier candidate", "a;b,c", ";"],
    ["only the first ten lines count", `${"a;b\n".repeat(10)}${"a,b,c,d,e\n".repeat(50)}`, ";"],
  ])("%s", (_, text, delimiter) => {
    expect(sniffDelimiter(text)).toBe(delimiter);
  });
});

describe("parseDelimited", () => {
  it.each<[string, string, string, string[][]]>([
    ["doubled quotes inside a quoted cell", 'a;"say ""hi""";c', ";", [["a", 'say "hi"', "c"]]],
    ["a quoted cell holds line breaks and the delimiter", '"x\r\ny;z";w\n', ";", [["x\r\ny;z", "w"]]],
    ["a quote in the middle of a cell is a character", 'y"z";q', ";", [['y"z"', "q"]]],
    ["text after a closing quote joins the cell", '"ab"cd;e', ";", [["abcd", "e"]]],
    ["a space before a quote leaves it a character", 'a; "b;c"', ";", [["a", '"b', 'c"']]],
    ["CR LF, lone CR and LF all end a row", "a\r\nb\rc\nd", ",", [["a"], ["b"], ["c"], ["d"]]],
    [
      "blank lines and a final line break give no rows",
      "a\tb\n\n\t\nc\n",
      "\t",
      [
        ["a", "b"],
        ["c", ""],
      ],
    ],
    [
      "shorter rows are padded, cells trimmed",
      " a ,b,c\nd\n",
      ",",
      [
        ["a", "b", "c"],
        ["d", "", ""],
      ],
    ],
    ["one leading byte-order mark is dropped", "\uFEFFДата;Тема", ";", [["Дата", "Тема"]]],
    ["an unclosed quote runs to the end", '"a;b\nc', ";", [["a;b\nc"]]],
  ])("%s", (_, text, delimiter, rows) => {
    expect(parseDelimited(text, delimiter as "\t" | ";" | ",")).toEqual(rows);
  });

  it("sniffs the delimiter when none is given", () => {
    expect(parseDelimited("Дата;Тема\n27.10.2026;Лекция")).toEqual([
      ["Дата", "Тема"],
      ["27.10.2026", "Лекция"],
    ]);
  });
});

describe("normalizeTable", () => {
  it("turns missing cells into empty texts and drops rows of blanks", () => {
    expect(normalizeTable([[null, 1, undefined], [" ", ""], ["x"]])).toEqual([
      ["", "1", ""],
      ["x", "", ""],
    ]);
  });
});

describe("decodeText", () => {
  const cp1251 = Uint8Array.from([0xc4, 0xe0, 0xf2, 0xe0, 0x3b, 0xd2, 0xe5, 0xec, 0xe0]); // "Дата;Тема"
  const utf16le = (text: string, bom: boolean) => {
    const bytes = [...(bom ? [0xff, 0xfe] : [])];
    for (const ch of text) bytes.push(ch.charCodeAt(0) & 0xff, ch.charCodeAt(0) >> 8);
    return Uint8Array.from(bytes);
  };
  it.each<[string, Uint8Array, string]>([
    [
      "UTF-8 with a byte-order mark",
      Uint8Array.from([0xef, 0xbb, 0xbf, ...new TextEncoder().encode("Дата;Тема")]),
      "Дата;Тема",
    ],
    ["UTF-8 without one", new TextEncoder().encode("Дата;Тема"), "Дата;Тема"],
    ["UTF-16 little-endian with its mark", utf16le("Дата\tТема", true), "Дата\tТема"],
    ["UTF-16 big-endian with its mark", Uint8Array.from([0xfe, 0xff, 0x04, 0x14, 0x00, 0x3b]), "Д;"],
    ["Windows-1251 from a Russian spreadsheet program", cp1251, "Дата;Тема"],
  ])("%s", (_, bytes, text) => {
    const decoded = decodeText(bytes);
    expect(decoded).toBe(text);
    expect(decoded).not.toContain("\uFFFD");
  });
});

// The csv-spectrum corpus: CSV files with the JSON each should read as.
describe("the csv-spectrum corpus", () => {
  const root = dirname(createRequire(import.meta.url).resolve("csv-spectrum/package.json"));
  const names = readdirSync(join(root, "csvs")).map((f) => f.replace(/\.csv$/, ""));

  it("has its files", () => expect(names.length).toBeGreaterThanOrEqual(12));

  // The expected JSON of this file is off (a single object, another phone
  // number); the file itself carries U+FFFD where a degree sign was.
  const flawed = "location_coordinates";

  it.each(names.filter((n) => n !== flawed))("%s reads cell for cell", (name) => {
    const table = parseDelimited(decodeText(readFileSync(join(root, "csvs", `${name}.csv`))), ",");
    const expected = JSON.parse(readFileSync(join(root, "json", `${name}.json`), "utf8")) as Record<string, string>[];
    if (expected.length === 0) {
      expect(table.length).toBeLessThanOrEqual(1);
      return;
    }
    const header = Object.keys(expected[0]);
    // The corpus keeps cells untrimmed; ours are trimmed by design.
    expect(table[0]).toEqual(header.map((h) => h.trim()));
    expect(table.slice(1)).toEqual(expected.map((row) => header.map((h) => row[h].trim())));
  });

  it(`${flawed} reads as the file holds it`, () => {
    const table = parseDelimited(decodeText(readFileSync(join(root, "csvs", `${flawed}.csv`))), ",");
    expect(table).toEqual([
      ["Contact Phone Number", "Location Coordinates", "Cities", "Counties"],
      ["2095257564", `37\uFFFD36'37.8"N 121\uFFFD2'17.9"W`, "Modesto", "Stanislaus"],
    ]);
  });
});
