import { beforeAll, describe, expect, it } from "vitest";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import {
  parseIcs,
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

  it("counts changed occurrences, events without a usable start and impossible dates as skipped", () => {
    const text = [
      "BEGIN:VCALENDAR",
      "X-WR-CALNAME:Пары\\, осень",
      "BEGIN:VEVENT",
      "UID:1",
      "DTSTART:20261027T090000",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:1",
      "RECURRENCE-ID:20261028T090000",
      "DTSTART:20261028T100000",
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
    expect(result.skipped).toBe(3);
    expect(result.calendarName).toBe("Пары, осень");
    expect(result.drafts.map((d) => [d.start, d.title, d.sourceKey, d.scheduleId])).toEqual([
      ["2026-10-27T09:00", "Без названия", "ics:1", "s9"],
      ["2026-10-27T00:00", "Без названия", null, "s9"],
      ["2026-10-30T09:00", "Без названия", null, "s9"],
    ]);
  });

  it("answers a null name without X-WR-CALNAME, and an empty one for an empty line", () => {
    expect(parseIcs("BEGIN:VCALENDAR\nEND:VCALENDAR", "").calendarName).toBeNull();
    expect(parseIcs("X-WR-CALNAME:\n", "").calendarName).toBe("");
  });
});
