import { describe, expect, it } from "vitest";
import { parseDelimited } from "./delimited";
import { guessColumnRoles, parseTableRows, type ImportColumnRole, type TableParseOptions } from "./tableParse";
import { decodeText } from "./textBytes";

const options: TableParseOptions = { hasHeader: true, scheduleId: "s1", defaultDurationMin: 60, fallbackYear: 2026 };

describe("guessColumnRoles from headers", () => {
  it.each<[string[], ImportColumnRole[]]>([
    [
      ["Дата", "Начало", "Конец", "Тема", "Место"],
      ["date", "start", "end", "title", "location"],
    ],
    [
      ["End time", "Start time"],
      ["start", "skip"],
    ],
    [["Attendees"], ["end"]],
    [
      ["с", "по", "Что", "Преподаватель"],
      ["start", "end", "title", "note"],
    ],
    [
      ["Когда", "Где", "Комментарий"],
      ["start", "location", "note"],
    ],
    [
      ["Date", "Day"],
      ["date", "skip"],
    ],
    [
      [" DATE ", "Subject"],
      ["date", "title"],
    ],
  ])("%j gives %j", (header, roles) => {
    expect(guessColumnRoles([header], true)).toEqual(roles);
  });

  it("has one role per cell of the first row, and none for an empty table", () => {
    expect(guessColumnRoles([["a", "b", "c"], ["x"]], false)).toHaveLength(3);
    expect(guessColumnRoles([], true)).toEqual([]);
  });
});

describe("guessColumnRoles from values", () => {
  const column = (values: string[]) => values.map((v) => [v]);

  it.each<[string, string[], ImportColumnRole]>([
    ["dates", ["27.10", "28.10", "1 ноября", "2026-11-02"], "date"],
    ["values that read as dates and as times", ["12.05", "13.05", "14.30"], "start"],
    ["time ranges", ["9:00-10:30", "11:00 – 12:00", "13"], "start"],
    ["words", ["Математика", "Physics", "Химия"], "title"],
    ["numbers", ["1234567", "2345678"], "skip"],
  ])("a column of %s is %s", (_, values, role) => {
    expect(guessColumnRoles([["?"], ...column(values)], true)).toEqual([role]);
  });

  it("needs strictly more than 70 %", () => {
    const mixed = (words: number) => [...Array(words).fill("Lecture"), ...Array(10 - words).fill("123456")];
    expect(guessColumnRoles(column(mixed(7)), false)).toEqual(["skip"]);
    expect(guessColumnRoles(column(mixed(8)), false)).toEqual(["title"]);
  });

  it("samples only ten rows after the header and ignores empty cells", () => {
    const rows = [["h"], ["9:00"], [""], ...Array(9).fill(["10:00"]), ...Array(30).fill(["Word"])];
    expect(guessColumnRoles(rows, true)).toEqual(["start"]);
  });

  it("gives the second time column the end, and a third nothing", () => {
    const rows = [["9:00", "10:00", "11:00", "Title"]];
    expect(guessColumnRoles(rows, false)).toEqual(["start", "end", "skip", "title"]);
  });

  it("leaves a date column to the header that claimed the role", () => {
    expect(
      guessColumnRoles(
        [
          ["Дата", "x"],
          ["27.10", "28.10"],
        ],
        true,
      ),
    ).toEqual(["date", "skip"]);
  });
});

describe("parseTableRows", () => {
  const roles: ImportColumnRole[] = ["date", "start", "end", "title", "location", "note"];
  const header = ["Дата", "Начало", "Конец", "Тема", "Место", "Заметка"];
  const parse = (rows: string[][], opts: Partial<TableParseOptions> = {}) =>
    parseTableRows([header, ...rows], roles, { ...options, ...opts });
  const times = (rows: string[][], opts: Partial<TableParseOptions> = {}) =>
    parse(rows, opts).drafts.map((d) => [d.start, d.end, d.allDay]);

  it("makes a complete one-off draft of a row", () => {
    const { drafts, errors } = parse([["27.10.2026", "9:00", "10:30", " Алгебра ", " 101 ", " bring notes "]]);
    expect(errors).toEqual([]);
    expect(drafts).toEqual([
      {
        scheduleId: "s1",
        title: "Алгебра",
        start: "2026-10-27T09:00",
        end: "2026-10-27T10:30",
        allDay: false,
        recurrence: { kind: "none" },
        location: "101",
        note: "bring notes",
        url: "",
        tags: [],
        exceptions: [],
        done: [],
        summaries: {},
        remindMin: null,
        sourceKey: null,
      },
    ]);
  });

  it.each<[string, string[], [string, string, boolean]]>([
    ["date and title only: all day", ["27.10", "", "", "T"], ["2026-10-27T00:00", "2026-10-27T23:59", true]],
    ["no end: the default length", ["27.10", "9:00", "", "T"], ["2026-10-27T09:00", "2026-10-27T10:00", false]],
    ["late start: ends the next day", ["27.10", "23:30", "", "T"], ["2026-10-27T23:30", "2026-10-28T00:30", false]],
    [
      "end equal to start: a whole day",
      ["27.10", "9:00", "9:00", "T"],
      ["2026-10-27T09:00", "2026-10-28T09:00", false],
    ],
    ["a range in the start cell", ["27.10", "10:00-9:00", "", "T"], ["2026-10-27T10:00", "2026-10-28T09:00", false]],
    [
      "the end cell wins over the range's end",
      ["27.10", "9-10", "11:00", "T"],
      ["2026-10-27T09:10", "2026-10-27T11:00", false],
    ],
    [
      "only an end time: all day until then",
      ["27.10", "", "15:00", "T"],
      ["2026-10-27T00:00", "2026-10-27T15:00", true],
    ],
    ["a time in the date cell", ["27.10.2026 18:00", "", "", "T"], ["2026-10-27T18:00", "2026-10-27T19:00", false]],
    [
      "a date with the end's time",
      ["27.10", "9:00", "28.10.2026 11:00", "T"],
      ["2026-10-27T09:00", "2026-10-27T11:00", false],
    ],
    ["the end of February", ["28.02.2027", "23:00", "", "T"], ["2027-02-28T23:00", "2027-03-01T00:00", false]],
    // Timetable exports write every time with seconds.
    ["times with seconds", ["27.10", "11:15:00", "12:50:00", "T"], ["2026-10-27T11:15", "2026-10-27T12:50", false]],
    ["a range with seconds", ["27.10", "11:15:00-12:50:00", "", "T"], ["2026-10-27T11:15", "2026-10-27T12:50", false]],
  ])("%s", (_, row, expected) => {
    expect(times([row])).toEqual([expected]);
  });

  it("reads the date from the start cell when there is no date column", () => {
    const table = [["27.10.2026 9:00", "Лекция"]];
    const { drafts } = parseTableRows(table, ["start", "title"], { ...options, hasHeader: false });
    expect(drafts.map((d) => d.start)).toEqual(["2026-10-27T09:00"]);
  });

  it("carries the date down and reports rows as the user numbers them", () => {
    const { drafts, errors } = parse([
      ["", "9:00", "", "first"], // row 2: nothing to carry yet
      ["27.10", "9:00", "", "a"],
      ["", "11:00", "", "b"],
      ["", "", "", ""], // a blank row is no error
      ["", "12:00", "", ""], // row 6: cells but no title
      ["31.02", "12:00", "", "c"], // row 7: a date that does not read is not replaced by the carried one
      ["", "noon", "", "d"], // row 8
      ["", "9:00", "late", "e"], // row 9
      ["", "13:00", "", "f"], // still 27.10: rows with errors after the date do not change it
    ]);
    expect(drafts.map((d) => [d.title, d.start])).toEqual([
      ["a", "2026-10-27T09:00"],
      ["b", "2026-10-27T11:00"],
      ["f", "2026-10-27T13:00"],
    ]);
    expect(errors).toEqual([
      { row: 2, reason: "noDate" },
      { row: 6, reason: "noTitle" },
      { row: 7, reason: "noDate" },
      { row: 8, reason: "badTime" },
      { row: 9, reason: "badTime" },
    ]);
  });

  it("counts rows from 1 without a header and copes with short rows", () => {
    const table = [["27.10", "9:00"], ["28.10"]];
    const { errors } = parseTableRows(table, ["date", "start", "title"], { ...options, hasHeader: false });
    expect(errors).toEqual([
      { row: 1, reason: "noTitle" },
      { row: 2, reason: "noTitle" },
    ]);
  });

  it("answers a row error instead of an invalid end", () => {
    expect(parse([["27.10", "9:00", "", "T"]], { defaultDurationMin: Number.NaN }).errors).toEqual([
      { row: 2, reason: "noDate" },
    ]);
  });

  it("takes the fallback year for dates without one", () => {
    expect(times([["27.10", "", "", "T"]], { fallbackYear: 2031 })[0][0]).toBe("2031-10-27T00:00");
  });
});

describe("a timetable exported with seconds, in UTF-8 and in Windows-1251", () => {
  // The shape of a university system's export: every time as HH:MM:SS, columns set by hand.
  const csv = [
    "Дата;Начало;Окончание;Дисциплина;Вид;Аудитория;Преподаватель",
    "02.09.2026;08:30:00;10:05:00;Математический анализ;Лекция;Ауд. 305;Дубовик А.О.",
    "02.09.2026;10:15:00;11:50:00;История России;Практика;Ауд. 506;Саватеева К.В.",
    ";11:15:00;12:50:00;Физика;Лабораторная;Корпус Б, 214;Ёлкин Е.Е.",
  ].join("\r\n");
  /** Windows-1251 bytes of Russian text: А–я are 0xC0–0xFF, Ё and ё 0xA8 and 0xB8. */
  const cp1251 = (text: string) =>
    Uint8Array.from(
      [...text].map((ch) => {
        const c = ch.codePointAt(0) as number;
        if (c >= 0x410 && c <= 0x44f) return c - 0x410 + 0xc0;
        if (ch === "Ё") return 0xa8;
        if (ch === "ё") return 0xb8;
        if (c > 0x7f) throw new Error(`no Windows-1251 byte for ${ch}`);
        return c;
      }),
    );
  const roles: ImportColumnRole[] = ["date", "start", "end", "title", "skip", "location", "note"];

  it.each([
    ["UTF-8", new TextEncoder().encode(csv)],
    ["Windows-1251", cp1251(csv)],
  ])("%s: every lesson comes in", (_, bytes) => {
    const table = parseDelimited(decodeText(bytes));
    const { drafts, errors } = parseTableRows(table, roles, options);
    expect(errors).toEqual([]);
    expect(drafts.map((d) => [d.start, d.end, d.title, d.location, d.note])).toEqual([
      ["2026-09-02T08:30", "2026-09-02T10:05", "Математический анализ", "Ауд. 305", "Дубовик А.О."],
      ["2026-09-02T10:15", "2026-09-02T11:50", "История России", "Ауд. 506", "Саватеева К.В."],
      ["2026-09-02T11:15", "2026-09-02T12:50", "Физика", "Корпус Б, 214", "Ёлкин Е.Е."],
    ]);
  });
});
