import { beforeAll, describe, expect, it } from "vitest";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import {
  parseIcs,
  parseIcsFile,
  zoneDefinitions,
  parseIcsDuration,
  parseIcsRecurrence,
  parseIcsDateTime,
  unfoldIcsLines,
  unescapeIcsText,
} from "./icsRead";

beforeAll(() => requireTimeZone(TEST_ZONE));

/** A calendar of one event from its lines. */
const calendar = (...lines: string[]) =>
  ["BEGIN:VCALENDAR", "BEGIN:VEVENT", ...lines, "END:VEVENT", "END:VCALENDAR"].join("\r\n");
const one = (...lines: string[]) => {
  const { drafts } = parseIcs(calendar(...lines), "");
  expect(drafts).toHaveLength(1);
  return drafts[0];
};

describe("unfolding and content lines", () => {
  it("joins lines folded with a space or a tab, keeping a second space", () => {
    expect(unfoldIcsLines("SUMMARY:Лек\r\n ция\r\n\tдня\rDESCRIPTION:a\n  b")).toEqual([
      "SUMMARY:Лекциядня",
      "DESCRIPTION:a b",
    ]);
  });

  it("reads a property whose name is cut by a fold, and skips folded lines it does not read", () => {
    const d = one(
      "DTST\r\n ART:20261027T0900\r\n 00",
      "X-LONG:aaa\r\n SUMMARY:не заголовок",
      "SUMM\r\n\tARY:Лек\r\n ция",
    );
    expect([d.start, d.title]).toEqual(["2026-10-27T09:00", "Лекция"]);
  });

  it("reads quoted parameters with colons, and ignores lines without a colon", () => {
    const d = one(
      'DTSTART;TZID="Europe/Moscow":20261027T090000',
      'ATTENDEE;CN="Иванов: лектор":mailto:a@b.c',
      "garbage",
      "SUMMARY:X",
    );
    expect(d.start).toBe("2026-10-27T09:00");
  });

  it.each<[string, string]>([
    ["a\\, b\\; c\\nd\\Ne\\\\f", "a, b; c\nd\ne\\f"],
    ["C:\\path", "C:\\path"],
  ])("unescapes %s", (text, plain) => expect(unescapeIcsText(text)).toBe(plain));
});

describe("values", () => {
  it.each<[string, string | undefined, string | null, boolean]>([
    ["20261027", undefined, "2026-10-27T00:00", true],
    ["20261027T090000Z", undefined, "2026-10-27T12:00", false],
    ["20261027T0900", undefined, "2026-10-27T09:00", false],
    ["20261027T090000", "Europe/Berlin", "2026-10-27T11:00", false],
    ["20260715T090000", "/mozilla.org/20050126_1/Europe/Berlin", "2026-07-15T10:00", false],
    ["20261027T090000", "Pacific Standard Time", "2026-10-27T09:00", false],
    ["20261345", undefined, null, true],
    ["20260230T090000", undefined, null, false],
    ["20261027T250000", undefined, null, false],
    ["2026-10-27", undefined, null, true],
    ["20261027T090000Zx", undefined, null, false],
  ])("%s (TZID %s) reads as %s", (value, tzid, local, allDay) => {
    const read = parseIcsDateTime(value, tzid);
    if (local === null) expect(read).toBeNull();
    else {
      expect(read?.allDay).toBe(allDay);
      expect(
        read &&
          `${read.moment.getFullYear()}-${String(read.moment.getMonth() + 1).padStart(2, "0")}-${String(read.moment.getDate()).padStart(2, "0")}T${String(read.moment.getHours()).padStart(2, "0")}:${String(read.moment.getMinutes()).padStart(2, "0")}`,
      ).toBe(local);
    }
  });

  it.each<[string, number]>([
    ["PT1H30M", 90 * 60_000],
    ["P1W", 7 * 86_400_000],
    ["-P1DT2H", 26 * 3_600_000],
    ["PT15S", 15_000],
    ["1H", 0],
    ["P1H", 0],
  ])("duration %s is %d ms", (value, ms) => expect(parseIcsDuration(value)).toBe(ms));
});

describe("recurrence", () => {
  const start = (value: string) =>
    parseIcsDateTime(value) ??
    (() => {
      throw new Error(value);
    })();
  it.each<[string, string, unknown]>([
    [
      "FREQ=WEEKLY;BYDAY=MO,WE;INTERVAL=2;UNTIL=20261231T235959Z",
      "20261026T090000",
      { kind: "weekly", days: [1, 3], interval: 2, until: "2026-12-31" },
    ],
    ["FREQ=WEEKLY;BYDAY=1MO,-1FR", "20261026T090000", { kind: "weekly", days: [1, 5], interval: 1 }],
    ["FREQ=WEEKLY", "20261027T090000", { kind: "weekly", days: [2], interval: 1 }],
    ["FREQ=WEEKLY;BYDAY=XX;INTERVAL=0", "20261027T090000", { kind: "weekly", days: [2], interval: 1 }],
    ["FREQ=DAILY;INTERVAL=3", "20261027T090000", { kind: "daily", interval: 3 }],
    ["FREQ=MONTHLY;BYMONTHDAY=27", "20261027T090000", { kind: "none" }],
    ["FREQ=YEARLY", "20261027", { kind: "none" }],
    // A count ends the series on its last counted occurrence.
    ["FREQ=DAILY;COUNT=5;INTERVAL=2", "20261027T090000", { kind: "daily", interval: 2, until: "2026-11-04" }],
    [
      "FREQ=WEEKLY;BYDAY=TU,TH;COUNT=5",
      "20261027T090000",
      { kind: "weekly", days: [2, 4], interval: 1, until: "2026-11-10" },
    ],
    [
      "FREQ=WEEKLY;BYDAY=TU,TH;COUNT=4;INTERVAL=2",
      "20261029T090000",
      { kind: "weekly", days: [2, 4], interval: 2, until: "2026-11-24" },
    ],
    ["FREQ=WEEKLY;COUNT=1", "20261027T090000", { kind: "weekly", days: [2], interval: 1, until: "2026-10-27" }],
    ["FREQ=DAILY;COUNT=3;UNTIL=20261028", "20261027T090000", { kind: "daily", interval: 1, until: "2026-10-28" }],
    ["FREQ=DAILY;UNTIL=20261345", "20261027T090000", { kind: "daily", interval: 1 }],
    // A date-time UNTIL ends on the last local day whose start it does not precede.
    ["FREQ=DAILY;UNTIL=20131025T035959Z", "20130907T160000Z", { kind: "daily", interval: 1, until: "2013-10-24" }],
    ["FREQ=DAILY;UNTIL=20261230T080000", "20261027T090000", { kind: "daily", interval: 1, until: "2026-12-29" }],
    ["FREQ=DAILY;UNTIL=20261230T090000", "20261027T090000", { kind: "daily", interval: 1, until: "2026-12-30" }],
    // 22:30 UTC on a Tuesday is 01:30 on Wednesday in Moscow: the weekdays move with it.
    ["FREQ=WEEKLY;BYDAY=TU,SA", "20261027T223000Z", { kind: "weekly", days: [3, 0], interval: 1 }],
    ["FREQ=WEEKLY;BYDAY=TU", "20261027T090000Z", { kind: "weekly", days: [2], interval: 1 }],
    // Outlook's "every weekday" is a daily rule limited to those days.
    ["FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "20261026T090000", { kind: "weekly", days: [1, 2, 3, 4, 5], interval: 1 }],
    [
      "FREQ=DAILY;INTERVAL=1;BYDAY=MO,WE,FR;UNTIL=20261130T235959Z",
      "20261026T090000",
      { kind: "weekly", days: [1, 3, 5], interval: 1, until: "2026-11-30" },
    ],
    [
      "FREQ=DAILY;BYDAY=MO,WE,FR;COUNT=4",
      "20261026T090000",
      { kind: "weekly", days: [1, 3, 5], interval: 1, until: "2026-11-02" },
    ],
    ["FREQ=DAILY;BYDAY=TU", "20261027T223000Z", { kind: "weekly", days: [3], interval: 1 }],
    // Every other day on weekdays only is no series the records hold: every other day.
    ["FREQ=DAILY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR", "20261026T090000", { kind: "daily", interval: 2 }],
    ["FREQ=DAILY;BYDAY=XX", "20261026T090000", { kind: "daily", interval: 1 }],
  ])("%s from %s", (rule, dtstart, recurrence) => {
    expect(parseIcsRecurrence(rule, start(dtstart))).toEqual(recurrence);
  });

  it("ends a zoned series by its UTC UNTIL on that zone's clock, across its clock change", () => {
    // 09:00 in Berlin is 11:00 in Moscow in winter, but the last start (summer time) is 07:00 UTC, 10:00 in Moscow.
    const berlin = parseIcsDateTime("20260302T090000", "Europe/Berlin");
    expect(berlin && parseIcsRecurrence("FREQ=WEEKLY;BYDAY=MO;UNTIL=20260427T070000Z", berlin)).toEqual({
      kind: "weekly",
      days: [1],
      interval: 1,
      until: "2026-04-27",
    });
    expect(berlin && parseIcsRecurrence("FREQ=WEEKLY;BYDAY=MO;UNTIL=20260427T065959Z", berlin)).toEqual({
      kind: "weekly",
      days: [1],
      interval: 1,
      until: "2026-04-26",
    });
  });
});

describe("parseIcs", () => {
  it("reads a timed event with its texts, tags, URL and UID", () => {
    const d = one(
      "UID:abc@example.com",
      "DTSTART:20261027T090000",
      "DTEND:20261027T103000",
      "SUMMARY:  Лекция\\, часть 1\\; конспект\\nвторая строка ",
      "LOCATION:Ауд. 214 ",
      "DESCRIPTION:Взять\\nтетрадь",
      "URL:https://example.com/a?b=c;d",
      "CATEGORIES:a\\,b,c",
      "CATEGORIES:d,,",
      "BEGIN:VALARM",
      "SUMMARY:не это",
      "END:VALARM",
    );
    expect(d).toMatchObject({
      scheduleId: "",
      title: "Лекция, часть 1; конспект\nвторая строка",
      start: "2026-10-27T09:00",
      end: "2026-10-27T10:30",
      allDay: false,
      location: "Ауд. 214 ",
      note: "Взять\nтетрадь",
      url: "https://example.com/a?b=c;d",
      tags: ["a,b", "c", "d"],
      sourceKey: "ics:abc@example.com",
      recurrence: { kind: "none" },
    });
  });

  it.each<[string, string[], string, string]>([
    ["a date alone lasts that day", ["DTSTART;VALUE=DATE:20261027"], "2026-10-27T00:00", "2026-10-27T23:59"],
    [
      "an end date three days later ends the day before it",
      ["DTSTART;VALUE=DATE:20261027", "DTEND;VALUE=DATE:20261030"],
      "2026-10-27T00:00",
      "2026-10-29T23:59",
    ],
    [
      "an end date equal to the start lasts that day",
      ["DTSTART;VALUE=DATE:20261027", "DTEND;VALUE=DATE:20261027"],
      "2026-10-27T00:00",
      "2026-10-27T23:59",
    ],
    [
      "an end date before the start lasts that day",
      ["DTSTART;VALUE=DATE:20261027", "DTEND;VALUE=DATE:20261020"],
      "2026-10-27T00:00",
      "2026-10-27T23:59",
    ],
    ["P1W lasts seven days", ["DTSTART;VALUE=DATE:20261027", "DURATION:P1W"], "2026-10-27T00:00", "2026-11-02T23:59"],
    [
      "PT1H30M after a timed start",
      ["DTSTART:20261027T090000", "DURATION:PT1H30M"],
      "2026-10-27T09:00",
      "2026-10-27T10:30",
    ],
    [
      "an unreadable duration ends at the start",
      ["DTSTART:20261027T090000", "DURATION:1 hour"],
      "2026-10-27T09:00",
      "2026-10-27T09:00",
    ],
    [
      "an impossible DTEND falls back to the duration",
      ["DTSTART:20261027T090000", "DTEND:20261027T990000", "DURATION:PT1H"],
      "2026-10-27T09:00",
      "2026-10-27T10:00",
    ],
    [
      "UTC times in local time",
      ["DTSTART:20261027T090000Z", "DTEND:20261027T100000Z"],
      "2026-10-27T12:00",
      "2026-10-27T13:00",
    ],
    [
      "a zone's wall clock in local time",
      ["DTSTART;TZID=America/New_York:20261027T090000", "DTEND;TZID=America/New_York:20261027T100000"],
      "2026-10-27T16:00",
      "2026-10-27T17:00",
    ],
  ])("%s", (_, lines, start, end) => {
    const d = one(...lines);
    expect([d.start, d.end]).toEqual([start, end]);
  });

  it("reads excluded dates in local days, without duplicates, sorted", () => {
    const d = one(
      "DTSTART:20261027T090000",
      "RRULE:FREQ=DAILY",
      "EXDATE:20261029T090000,20261028T090000, bad",
      "EXDATE;TZID=Europe/Moscow:20261028T090000",
      "EXDATE;VALUE=DATE:20261101",
      "EXDATE:20261030T223000Z",
    );
    expect(d.exceptions).toEqual(["2026-10-28", "2026-10-29", "2026-10-31", "2026-11-01"]);
  });

  it.each([["FREQ=MONTHLY;BYMONTHDAY=27"], ["FREQ=YEARLY"], ["FREQ=HOURLY"]])(
    "reads %s with excluded dates, its first one among them, as an event that still shows",
    (rule) => {
      const d = one("DTSTART:20261027T090000", `RRULE:${rule}`, "EXDATE:20261027T090000,20261127T090000");
      expect([d.start, d.recurrence, d.exceptions]).toEqual(["2026-10-27T09:00", { kind: "none" }, []]);
    },
  );

  it("counts events without a usable start and impossible dates as skipped", () => {
    const text = [
      "BEGIN:VCALENDAR",
      "X-WR-CALNAME:Пары\\, осень",
      "BEGIN:VEVENT",
      "UID:1",
      "DTSTART:20261027T090000",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "SUMMARY:нет начала",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "DTSTART:20261345T090000",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:  ",
      "DTSTART:20261027",
      "SUMMARY:",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "DTSTART:20261029T090000",
      "BEGIN:VEVENT",
      "DTSTART:20261030T090000",
      "END:VEVENT",
      "BEGIN:VTODO",
      "DTSTART:20261031T090000",
      "END:VTODO",
      "BEGIN:VEVENT",
      "DTSTART:20261101T090000",
    ].join("\n");
    const result = parseIcs(text, "s9");
    expect(result.skipped).toBe(2);
    expect(result.calendarName).toBe("Пары, осень");
    expect(result.drafts.map((d) => [d.start, d.title, d.sourceKey, d.scheduleId])).toEqual([
      ["2026-10-27T09:00", "Без названия", "ics:1", "s9"],
      ["2026-10-27T00:00", "Без названия", null, "s9"],
      ["2026-10-30T09:00", "Без названия", null, "s9"],
    ]);
  });

  describe("changed occurrences", () => {
    const series = [
      "BEGIN:VEVENT",
      "UID:s1",
      "DTSTART:20261026T090000",
      "DTEND:20261026T100000",
      "RRULE:FREQ=WEEKLY;BYDAY=MO",
      "EXDATE:20261109T090000",
      "SUMMARY:Планёрка",
      "END:VEVENT",
    ];
    const moved = (uid: string, recurrenceId: string, start: string) => [
      "BEGIN:VEVENT",
      `UID:${uid}`,
      `RECURRENCE-ID;TZID=Europe/Moscow:${recurrenceId}`,
      `DTSTART:${start}`,
      "DURATION:PT30M",
      "SUMMARY:Планёрка (перенесена)",
      "END:VEVENT",
    ];
    const read = (...events: string[][]) =>
      parseIcs(["BEGIN:VCALENDAR", ...events.flat(), "END:VCALENDAR"].join("\r\n"), "");
    const summary = (
      drafts: readonly {
        title: string;
        start: string;
        end: string;
        recurrence: { kind: string };
        exceptions: readonly string[];
        sourceKey: string | null;
      }[],
    ) => drafts.map((d) => [d.title, d.start, d.end, d.recurrence.kind, d.exceptions, d.sourceKey]);

    it.each([
      ["after its series", [series, moved("s1", "20261102T090000", "20261103T150000")]],
      ["before its series", [moved("s1", "20261102T090000", "20261103T150000"), series]],
    ])("excludes the moved date from its series and imports the moved one, %s", (_, events) => {
      const { drafts, skipped } = read(...events);
      expect(skipped).toBe(0);
      expect(summary(drafts).sort()).toEqual(
        [
          ["Планёрка", "2026-10-26T09:00", "2026-10-26T10:00", "weekly", ["2026-11-02", "2026-11-09"], "ics:s1"],
          ["Планёрка (перенесена)", "2026-11-03T15:00", "2026-11-03T15:30", "none", [], "ics:s1#20261102T090000"],
        ].sort(),
      );
    });

    it("imports a changed occurrence whose series is not in the file as a single event", () => {
      const { drafts, skipped } = read(series, moved("other", "20261102T090000", "20261103T150000"));
      expect(skipped).toBe(0);
      expect(summary(drafts)).toEqual([
        ["Планёрка", "2026-10-26T09:00", "2026-10-26T10:00", "weekly", ["2026-11-09"], "ics:s1"],
        ["Планёрка (перенесена)", "2026-11-03T15:00", "2026-11-03T15:30", "none", [], "ics:other#20261102T090000"],
      ]);
    });

    it("lets a moved single event stand for the one it replaces", () => {
      const single = [
        "BEGIN:VEVENT",
        "UID:m1",
        "DTSTART:20261102T090000",
        "RRULE:FREQ=MONTHLY",
        "SUMMARY:Отчёт",
        "END:VEVENT",
      ];
      const { drafts } = read(single, moved("m1", "20261102T090000", "20261104T090000"));
      expect(summary(drafts)).toEqual([
        ["Планёрка (перенесена)", "2026-11-04T09:00", "2026-11-04T09:30", "none", [], "ics:m1#20261102T090000"],
      ]);
    });

    it("ties an all-day occurrence named by its midnight in a zone to that date", () => {
      const days = [
        "BEGIN:VEVENT",
        "UID:d1",
        "DTSTART;VALUE=DATE:20261026",
        "RRULE:FREQ=WEEKLY;BYDAY=MO",
        "END:VEVENT",
      ];
      // Midnight in Tokyo is still the day before in Moscow.
      const change = [
        "BEGIN:VEVENT",
        "UID:d1",
        "RECURRENCE-ID;TZID=Asia/Tokyo:20261102T000000",
        "DTSTART;VALUE=DATE:20261103",
        "END:VEVENT",
      ];
      expect(read(days, change).drafts.map((d) => [d.start, d.exceptions])).toEqual([
        ["2026-10-26T00:00", ["2026-11-02"]],
        ["2026-11-03T00:00", []],
      ]);
    });

    it.each<[string, string[][], number, unknown[]]>([
      [
        "a cancelled occurrence only excludes its date, even without a start of its own",
        [series, ["BEGIN:VEVENT", "UID:s1", "RECURRENCE-ID:20261102T090000", "STATUS:cancelled", "END:VEVENT"]],
        0,
        [["Планёрка", "2026-10-26T09:00", "2026-10-26T10:00", "weekly", ["2026-11-02", "2026-11-09"], "ics:s1"]],
      ],
      [
        "a cancelled series is skipped with its cancelled occurrence",
        [
          [...series.slice(0, -1), "STATUS:CANCELLED", "END:VEVENT"],
          [...moved("s1", "20261102T090000", "20261102T090000").slice(0, -1), "STATUS:CANCELLED", "END:VEVENT"],
        ],
        1,
        [],
      ],
      [
        "the cancelled one occurrence of a single event leaves nothing, counted as skipped",
        [
          ["BEGIN:VEVENT", "UID:m1", "DTSTART:20261102T090000", "SUMMARY:Отчёт", "END:VEVENT"],
          ["BEGIN:VEVENT", "UID:m1", "RECURRENCE-ID:20261102T090000", "STATUS:CANCELLED", "END:VEVENT"],
        ],
        1,
        [],
      ],
      [
        "a tentative or confirmed event is read",
        [["BEGIN:VEVENT", "UID:t1", "DTSTART:20261102T090000", "STATUS:TENTATIVE", "END:VEVENT"]],
        0,
        [["Без названия", "2026-11-02T09:00", "2026-11-02T09:00", "none", [], "ics:t1"]],
      ],
    ])("%s", (_, events, skippedCount, expected) => {
      const { drafts, skipped } = read(...events);
      expect([skipped, summary(drafts)]).toEqual([skippedCount, expected]);
    });

    it("counts a changed occurrence without a usable start as skipped and keeps its date in the series", () => {
      const broken = ["BEGIN:VEVENT", "UID:s1", "RECURRENCE-ID:20261102T090000", "SUMMARY:x", "END:VEVENT"];
      const { drafts, skipped } = read(series, broken);
      expect([skipped, summary(drafts)]).toEqual([
        1,
        [["Планёрка", "2026-10-26T09:00", "2026-10-26T10:00", "weekly", ["2026-11-09"], "ics:s1"]],
      ]);
    });
  });

  it("finds a zone defined in the file under a name with an escaped comma", async () => {
    const text = [
      "BEGIN:VCALENDAR",
      "BEGIN:VTIMEZONE",
      "TZID:Kuala Lumpur\\, Singapore",
      "BEGIN:STANDARD",
      "DTSTART:16010101T000000",
      "TZOFFSETFROM:+0800",
      "TZOFFSETTO:+0800",
      "END:STANDARD",
      "END:VTIMEZONE",
      "BEGIN:VEVENT",
      'DTSTART;TZID="Kuala Lumpur, Singapore":20261027T090000',
      'DTEND;TZID="Kuala Lumpur, Singapore":20261027T100000',
      "END:VEVENT",
      "END:VCALENDAR",
    ].join("\r\n");
    expect([...zoneDefinitions(text).keys()]).toEqual(["Kuala Lumpur, Singapore"]);
    const { drafts } = await parseIcsFile(text, "");
    // 09:00 at UTC+8 is 04:00 in Moscow.
    expect(drafts.map((d) => [d.start, d.end])).toEqual([["2026-10-27T04:00", "2026-10-27T05:00"]]);
  });

  it("answers a null name without X-WR-CALNAME, and an empty one for an empty line", () => {
    expect(parseIcs("BEGIN:VCALENDAR\nEND:VCALENDAR", "").calendarName).toBeNull();
    expect(parseIcs("X-WR-CALNAME:\n", "").calendarName).toBe("");
  });
});
