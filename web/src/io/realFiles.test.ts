// Calendars exported by other programs (see fixtures/README.md).
import { readFileSync } from "node:fs";
import { beforeAll, describe, expect, it } from "vitest";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { parseIcs, parseIcsFile, zoneDefinitions } from "./icsRead";
import { decodeText } from "./textBytes";

beforeAll(() => requireTimeZone(TEST_ZONE));

const text = (name: string) => decodeText(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));
const read = (name: string) => parseIcs(text(name), "");
const readFile = (name: string) => parseIcsFile(text(name), "");

describe("calendars of other programs", () => {
  it("Google Calendar: a New York series in Moscow time, ending before the UTC UNTIL", () => {
    const { drafts, skipped, calendarName } = read("issue_112_missing_tzinfo_on_exdate.ics");
    expect([drafts.length, skipped, calendarName]).toEqual([1, 0, "Market East"]);
    expect(drafts[0]).toMatchObject({
      title: "Market East Live!",
      // 12:00 to 17:00 EDT is 20:00 to 01:00 in Moscow (then UTC+4).
      start: "2013-09-07T20:00",
      end: "2013-09-08T01:00",
      recurrence: { kind: "weekly", days: [5, 6], interval: 1, until: "2013-10-24" },
      exceptions: ["2013-10-11", "2013-10-12"],
      location: "12th and Market Streets (weather permitting)",
      sourceKey: "ics:ak30b02u7858q1oo6ji9dm4mgg@google.com",
    });
    expect(drafts[0].note).toMatch(/^The Fieldhouse and Hard Rock Cafe/);
  });

  it("Google Calendar: a Zurich weekday series", () => {
    const { drafts, calendarName } = read("x_location.ics");
    expect(calendarName).toBe("ITC");
    expect(drafts.map((d) => [d.title, d.start, d.end, d.recurrence])).toEqual([
      ["Daily Sync", "2016-10-28T15:00", "2016-10-28T15:30", { kind: "weekly", days: [1, 2, 3, 4, 5], interval: 1 }],
    ]);
  });

  it("Exchange: a Windows zone name reads by the VTIMEZONE that defines it", async () => {
    const { drafts } = await readFile("timezone_same_start.ics");
    // 12:00 Pacific Standard Time (UTC−8) is 23:00 in Moscow.
    expect(drafts.map((d) => [d.title, d.start, d.end])).toEqual([["Test 4", "2017-02-24T23:00", "2017-02-24T23:30"]]);
  });

  it("Outlook: Windows zones in winter and summer time, with their series and excluded dates", async () => {
    const { drafts, calendarName } = await readFile("outlook_windows_zones.ics");
    expect(calendarName).toBe("Kalender");
    expect(drafts.map((d) => [d.title, d.start, d.end, d.recurrence, d.exceptions])).toEqual([
      // 10:00 in Berlin's winter (UTC+1) and summer (UTC+2) time.
      ["Quartalsplanung", "2026-01-15T12:00", "2026-01-15T13:00", { kind: "none" }, []],
      ["Sommerfest Planung", "2026-07-15T11:00", "2026-07-15T12:30", { kind: "none" }, []],
      // Its UNTIL is the last start, 09:00 in summer time: 10:00 in Moscow, an hour before the first start here.
      [
        "Jour fixe",
        "2026-03-02T11:00",
        "2026-03-02T11:30",
        { kind: "weekly", days: [1], interval: 1, until: "2026-04-27" },
        ["2026-03-16"],
      ],
      // Friday 20:00 in New York's summer time (UTC−4) is Saturday 03:00 in Moscow, and so is the excluded date.
      [
        "Call New York",
        "2026-03-21T03:00",
        "2026-03-21T03:30",
        { kind: "weekly", days: [6], interval: 1, until: "2026-04-04" },
        ["2026-03-28"],
      ],
    ]);
  });

  it("looks for zone definitions only where a TZID names no IANA zone", () => {
    const names = (name: string) => [...zoneDefinitions(text(name)).keys()];
    expect(names("issue_112_missing_tzinfo_on_exdate.ics")).toEqual([]);
    expect(names("outlook_windows_zones.ics")).toEqual(["W. Europe Standard Time", "Eastern Standard Time"]);
  });

  it("non-ASCII texts and UTC times", () => {
    const { drafts, calendarName } = read("encoding.ics");
    expect(calendarName).toBe("äöü ÄÖÜ €");
    expect(drafts.map((d) => [d.title, d.location, d.start, d.end])).toEqual([
      ["Non-ASCII Test: ÄÖÜ äöü €", "Tribstrül", "2010-10-10T14:00", "2010-10-10T16:00"],
    ]);
  });

  it("a COUNT-limited daily series and a weekly one with excluded dates", () => {
    const { drafts } = read("recurrence.ics");
    expect(drafts.map((d) => [d.start, d.end, d.recurrence, d.exceptions])).toEqual([
      [
        "1996-04-01T01:00",
        "1996-04-01T02:00",
        { kind: "daily", interval: 1, until: "1996-07-09" },
        ["1996-04-02", "1996-04-03", "1996-04-04"],
      ],
      // 10:00 in Vienna (UTC+2) is 12:00 in Moscow (then UTC+4); UNTIL 08:00 UTC is 12:00 there too.
      [
        "2012-03-27T12:00",
        "2012-03-27T20:00",
        { kind: "weekly", days: [2], interval: 1, until: "2012-07-03" },
        ["2012-04-03", "2012-04-10", "2012-04-17", "2012-05-01", "2012-05-29"],
      ],
    ]);
  });
});
