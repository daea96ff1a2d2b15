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

  it.each<[string[], ImportColumnRole[]]>([
    [
      ["Start Date", "Start Time", "End Date", "End Time"],
      ["date", "start", "skip", "end"],
    ],
    [
      ["Updated", "Candidate", "Дата и время"],
      ["skip", "skip", "date"],
    ],
  ])("a header naming a date is the date column or nothing: %j", (header, roles) => {
    expect(guessColumnRoles([header], true)).toEqual(roles);
  });

  it("leaves a second column naming a date skipped, whatever its values", () => {
    const table = [
      ["Дата", "Дата окончания", "Тема"],
      ["12.05", "12.05", "a"],
      ["13.05", "13.05", "b"],
    ];
    expect(guessColumnRoles(table, true)).toEqual(["date", "skip", "title"]);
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
      ["", "noon", "", "d"], // row 7
      ["", "9:00", "late", "e"], // row 8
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
      { row: 7, reason: "badTime" },
      { row: 8, reason: "badTime" },
    ]);
  });

  // A timetable whose date column also holds hours typed in the wrong column.
  it.each<[string, string[][], [string, string][], { row: number; reason: string }[]]>([
    [
      "an unreadable date is not replaced by the carried one, nor carried past",
      [
        ["01-04", "09:00", "", "A"],
        ["", "10:00", "", "B"],
        ["13-16", "09:00", "", "C"], // row 4
        ["", "10:00", "", "D"], // row 5
        ["02-04", "09:00", "", "E"],
        ["", "10:00", "", "F"],
      ],
      [
        ["A", "2026-04-01T09:00"],
        ["B", "2026-04-01T10:00"],
        ["E", "2026-04-02T09:00"],
        ["F", "2026-04-02T10:00"],
      ],
      [
        { row: 4, reason: "noDate" },
        { row: 5, reason: "noDate" },
      ],
    ],
    [
      "a row without a title still ends the carried date when its date does not read",
      [
        ["27.10", "9:00", "", "a"],
        ["31.02", "", "", ""], // row 3
        ["", "10:00", "", "b"], // row 4
      ],
      [["a", "2026-10-27T09:00"]],
      [
        { row: 3, reason: "noTitle" },
        { row: 4, reason: "noDate" },
      ],
    ],
    [
      "a date that a start cell gives is carried again",
      [
        ["27.10", "9:00", "", "a"],
        ["Пара", "28.10.2026 9:00", "", "b"],
        ["", "10:00", "", "c"],
      ],
      [
        ["a", "2026-10-27T09:00"],
        ["b", "2026-10-28T09:00"],
        ["c", "2026-10-28T10:00"],
      ],
      [],
    ],
  ])("%s", (_, rows, expectedDrafts, expectedErrors) => {
    const { drafts, errors } = parse(rows);
    expect(drafts.map((d) => [d.title, d.start])).toEqual(expectedDrafts);
    expect(errors).toEqual(expectedErrors);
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

describe("calendar exports of other programs", () => {
  // The header Outlook writes, and Google and Yahoo read and write in the same form.
  const english = [
    "Subject",
    "Start Date",
    "Start Time",
    "End Date",
    "End Time",
    "All day event",
    "Reminder on/off",
    "Reminder Date",
    "Reminder Time",
    "Meeting Organizer",
    "Required Attendees",
    "Optional Attendees",
    "Meeting Resources",
    "Billing Information",
    "Categories",
    "Description",
    "Location",
    "Mileage",
    "Priority",
    "Private",
    "Sensitivity",
    "Show time as",
  ];
  const russian = [
    "Тема",
    "Дата начала",
    "Время начала",
    "Дата окончания",
    "Время окончания",
    "Целый день",
    "Напоминание вкл./выкл.",
    "Дата напоминания",
    "Время напоминания",
    "Организатор собрания",
    "Обязательные участники",
    "Необязательные участники",
    "Ресурсы собрания",
    "Сведения о расчетах",
    "Категории",
    "Описание",
    "Место",
    "Расстояние",
    "Важность",
    "Личное",
    "Пометка",
    "Показывать время как",
  ];
  const expectedRoles = Object.assign<ImportColumnRole[], Record<number, ImportColumnRole>>(Array(22).fill("skip"), {
    0: "title",
    1: "date",
    2: "start",
    4: "end",
    15: "note",
    16: "location",
  });
  /** The file's table read with the columns the guess gives. */
  const readGuessed = (csv: string) => {
    const table = parseDelimited(csv);
    const roles = guessColumnRoles(table, true);
    return { roles, ...parseTableRows(table, roles, options) };
  };
  const quoted = (cells: string[]) => cells.map((c) => `"${c}"`).join(",");
  const row = (cells: string[]) => [...cells, ...Array(22 - cells.length).fill("")];

  it.each([
    [
      "English",
      english,
      ["4/21/2026", "10:00:00 AM", "4/21/2026", "11:30:00 AM", "False", "True", "4/21/2026", "9:45:00 AM"],
    ],
    [
      "Russian",
      russian,
      ["21.04.2026", "10:00:00", "21.04.2026", "11:30:00", "Ложь", "Истина", "21.04.2026", "9:45:00"],
    ],
  ])("Outlook, %s: every row comes in from the guessed columns", (_, header, cells) => {
    const csv = [
      quoted(header),
      quoted(row(["Project review", ...cells, "Anna", "", "", "", "", "", "Figures", "Room 4"])),
      quoted(row(["Retro", ...cells.map((c) => c.replace("21", "22"))])),
    ].join("\r\n");
    const { roles, drafts, errors } = readGuessed(csv);
    expect([roles, errors]).toEqual([expectedRoles, []]);
    expect(drafts.map((d) => [d.title, d.start, d.end, d.note, d.location])).toEqual([
      ["Project review", "2026-04-21T10:00", "2026-04-21T11:30", "Figures", "Room 4"],
      ["Retro", "2026-04-22T10:00", "2026-04-22T11:30", "", ""],
    ]);
  });

  it("Yahoo: month-first dates, proved by the column's own values", () => {
    const csv = [
      english.join(","),
      "Independence Day,7/4/2009,,7/4/2009,,True,False,,,,,,,,Holiday,,,,Normal,False,Normal,3",
      "Valentine's dinner,2/14/2009,7:30 PM,2/14/2009,9:30 PM,False,True,2/14/2009,7:15 PM,,,,,,,,Luigi's,,Normal,False,Normal,2",
      "Conference,03/04/2009,9:00 AM,03/07/2009,5:00 PM,False,False,,,,,,,,,Yearly meeting,Hall B,,High,False,Normal,2",
      "Christmas,12/25/2009,,12/25/2009,,True,False,,,,,,,,Holiday,,,,Normal,False,Normal,3",
    ].join("\n");
    const { roles, drafts, errors } = readGuessed(csv);
    expect([roles, errors]).toEqual([expectedRoles, []]);
    // The end date of its own column is not read: the conference is its first day.
    expect(drafts.map((d) => [d.title, d.start, d.end, d.allDay])).toEqual([
      ["Independence Day", "2009-07-04T00:00", "2009-07-04T23:59", true],
      ["Valentine's dinner", "2009-02-14T19:30", "2009-02-14T21:30", false],
      ["Conference", "2009-03-04T09:00", "2009-03-04T17:00", false],
      ["Christmas", "2009-12-25T00:00", "2009-12-25T23:59", true],
    ]);
  });

  it.each<[string, string[], string[]]>([
    ["day-first values", ["03/04/2009", "13/04/2009"], ["2009-04-03", "2009-04-13"]],
    ["values that read both ways", ["03/04/2009", "07/04/2009"], ["2009-04-03", "2009-04-07"]],
    [
      "a column its header does not name, proved by its values",
      ["3/4/2009", "3/14/2009"],
      ["2009-03-04", "2009-03-14"],
    ],
  ])("a date column of %s", (_, dates, days) => {
    const table = [["Title", "When"], ...dates.map((d, i) => [`Event ${i}`, d])];
    const roles = guessColumnRoles(table, true);
    expect(roles).toEqual(["title", "date"]);
    expect(parseTableRows(table, roles, options).drafts.map((d) => d.start.slice(0, 10))).toEqual(days);
  });

  it("a timetable whose date column holds hours by mistake carries no date past them", () => {
    const table = [
      ["Дата", "Часы", "Тема"],
      ["01-04", "09:00", "A"],
      ["", "10:00", "B"],
      ["13-16", "09:00", "C"],
      ["", "10:00", "D"],
    ];
    const roles = guessColumnRoles(table, true);
    expect(roles).toEqual(["date", "start", "title"]);
    const { drafts, errors } = parseTableRows(table, roles, options);
    expect(drafts.map((d) => [d.title, d.start])).toEqual([
      ["A", "2026-04-01T09:00"],
      ["B", "2026-04-01T10:00"],
    ]);
    expect(errors).toEqual([
      { row: 4, reason: "noDate" },
      { row: 5, reason: "noDate" },
    ]);
  });
});
