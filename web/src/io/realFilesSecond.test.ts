// A second set of calendars other programs wrote (see fixtures/README.md):
// what each gives, worked out by hand from the file, then the occurrences
// checked against ical.js, and what buildIcs writes of them read back by it.
import { readFileSync } from "node:fs";
import ICAL from "ical.js";
import { beforeAll, describe, expect, it } from "vitest";
import { formatDateTime } from "../model/dates";
import { expandEvents } from "../model/expansion";
import type { Event, EventDraft } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { parseIcsFile } from "./icsRead";
import { buildIcs } from "./icsWrite";
import { decodeText } from "./textBytes";

beforeAll(() => requireTimeZone(TEST_ZONE));

const text = (name: string) => decodeText(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));
const rows = (drafts: readonly EventDraft[]) =>
  drafts.map((d) => [
    d.title,
    d.start,
    d.end,
    d.recurrence,
    d.exceptions,
    d.sourceKey?.replace(/^ics:[^#]*/, "") ?? null,
  ]);

type ICALComponent = InstanceType<typeof ICAL.Component>;

const cancelled = (event: InstanceType<typeof ICAL.Event>): boolean =>
  String(event.component.getFirstPropertyValue("status") ?? "").toUpperCase() === "CANCELLED";

/**
 * Every occurrence ical.js expands in [from, to), changed ones in their place,
 * as local start texts; what a calendar marks cancelled is not shown.
 */
function icalOccurrences(calendar: string, from: Date, to: Date): string[] {
  const root = new ICAL.Component(ICAL.parse(calendar));
  for (const zone of root.getAllSubcomponents("vtimezone")) ICAL.TimezoneService.register(zone);
  const vevents = root.getAllSubcomponents("vevent") as ICALComponent[];
  const masters = new Map<string, InstanceType<typeof ICAL.Event>>();
  const changes: InstanceType<typeof ICAL.Event>[] = [];
  for (const v of vevents) {
    const event = new ICAL.Event(v);
    if (v.hasProperty("recurrence-id")) changes.push(event);
    else if (!cancelled(event)) masters.set(event.uid, event);
  }
  const out: string[] = [];
  const keep = (start: InstanceType<typeof ICAL.Time>) => {
    const moment = start.toJSDate();
    if (moment >= from && moment < to)
      out.push(start.isDate ? formatDateTime(moment).slice(0, 10) : formatDateTime(moment));
  };
  for (const change of changes) {
    const master = masters.get(change.uid);
    if (master) master.relateException(change);
    else if (!cancelled(change)) keep(change.startDate);
  }
  for (const master of masters.values()) {
    if (!master.isRecurring()) {
      keep(master.startDate);
      continue;
    }
    const it = master.iterator();
    for (let next = it.next(); next && next.toJSDate() < to; next = it.next()) {
      const details = master.getOccurrenceDetails(next);
      if (!cancelled(details.item)) keep(details.startDate);
    }
  }
  return out.sort();
}

const asEvents = (drafts: readonly EventDraft[]): Event[] => drafts.map((d, i) => makeEvent({ ...d, id: `e${i}` }));

function ourOccurrences(events: readonly Event[], from: Date, to: Date): string[] {
  return expandEvents(events, from, to)
    .map((o) => (o.event.allDay ? o.date : formatDateTime(o.start)))
    .sort();
}

/** Where ical.js reads a file otherwise, and why: the dates only it gives, and those only we give. */
interface Difference {
  readonly icalOnly: readonly string[];
  readonly oursOnly: readonly string[];
}
const SAME: Difference = { icalOnly: [], oursOnly: [] };

// File, what it gives, the year its occurrences are compared over, and where ical.js differs.
const FILES: [string, unknown[][], number, Difference][] = [
  [
    // Exchange's "every weekday" meeting in a zone it names itself: 10:00 at UTC+2 is 11:00 in Moscow.
    "issue_165_missing_event.ics",
    [
      [
        "Sprint 25 Daily Standup",
        "2015-07-03T11:00",
        "2015-07-03T11:30",
        { kind: "weekly", days: [1, 2, 3, 4, 5], interval: 1, until: "2015-07-22" },
        [],
        null,
      ],
    ],
    2015,
    SAME,
  ],
  [
    // Exchange: two all-day series every other Thursday, three of one moved to the Friday after.
    "issue_28_rrule_with_UTC_endinginZ.ics",
    [
      [
        "Refuse black bin",
        "2020-04-02T00:00",
        "2020-04-02T23:59",
        { kind: "weekly", days: [4], interval: 2, until: "2020-09-17" },
        ["2020-04-16", "2020-05-28", "2020-09-03"],
        "",
      ],
      [
        "Blue Recycle bin",
        "2020-04-09T00:00",
        "2020-04-09T23:59",
        { kind: "weekly", days: [4], interval: 2, until: "2020-09-24" },
        [],
        "",
      ],
      ["Refuse black bin", "2020-04-17T00:00", "2020-04-17T23:59", { kind: "none" }, [], "#20200416T000000"],
      ["Refuse black bin", "2020-05-29T00:00", "2020-05-29T23:59", { kind: "none" }, [], "#20200528T000000"],
      ["Refuse black bin", "2020-09-04T00:00", "2020-09-04T23:59", { kind: "none" }, [], "#20200903T000000"],
    ],
    2020,
    // Exchange names an all-day occurrence by its midnight in London and ends the series by
    // that midnight in UTC (23:00 the day before, in summer). ical.js ties no such
    // RECURRENCE-ID to its date, so it keeps the three original Thursdays and loses the moved
    // Fridays, and it ends each series a fortnight early; Outlook shows what we read.
    {
      icalOnly: ["2020-04-16", "2020-05-28", "2020-09-03"],
      oursOnly: ["2020-04-17", "2020-05-29", "2020-09-04", "2020-09-17", "2020-09-24"],
    },
  ],
  [
    // Thunderbird: a daily London series at 09:00 (11:00 here), one day moved to 11:00 there, one given a place.
    "issue_223_thunderbird.ics",
    [
      [
        "event",
        "2025-04-23T11:00",
        "2025-04-23T12:00",
        { kind: "daily", interval: 1, until: "2025-04-27" },
        ["2025-04-24", "2025-04-25"],
        "",
      ],
      ["event", "2025-04-24T13:00", "2025-04-24T14:00", { kind: "none" }, [], "#20250424T090000"],
      ["event", "2025-04-25T11:00", "2025-04-25T12:00", { kind: "none" }, [], "#20250425T090000"],
    ],
    2025,
    SAME,
  ],
  [
    // Evolution: a weekly all-day series, its 22 September retitled.
    "recurrence_sequence_number.ics",
    [
      [
        "Base event",
        "2020-09-08T00:00",
        "2020-09-08T23:59",
        { kind: "weekly", days: [2], interval: 1 },
        ["2020-09-22"],
        "",
      ],
      ["Modified event", "2020-09-22T00:00", "2020-09-22T23:59", { kind: "none" }, [], "#20200922"],
    ],
    2020,
    SAME,
  ],
  [
    // Apple iCal: a zone its VTIMEZONE defines under a misspelt name; 09:45 in New York's
    // summer time is 13:45 UTC, 17:45 in Moscow (then UTC+4).
    "apple_one_event.ics",
    [["One Event", "2011-05-16T17:45", "2011-05-16T19:00", { kind: "none" }, [], ""]],
    2011,
    SAME,
  ],
  [
    // Nextcloud (SabreDAV): three days at 04:00 in Berlin, 06:00 here, the middle one edited.
    "three_events_one_edited.ics",
    [
      [
        "test7",
        "2019-03-18T06:00",
        "2019-03-18T07:00",
        { kind: "daily", interval: 1, until: "2019-03-20" },
        ["2019-03-19"],
        "",
      ],
      ["test7 - edited", "2019-03-19T06:00", "2019-03-19T07:00", { kind: "none" }, [], "#20190319T040000"],
    ],
    2019,
    SAME,
  ],
];

/** Our occurrences of the drafts over the year beside ical.js's of the file, and of what we write of them. */
function compareWithIcal(calendar: string, drafts: readonly EventDraft[], year: number, difference: Difference) {
  const from = new Date(year, 0, 1);
  const to = new Date(year + 1, 0, 1);
  const ours = ourOccurrences(asEvents(drafts), from, to);
  // ical.js refuses the blanks Exchange put between the weekday codes.
  const theirs = icalOccurrences(
    calendar.replace(/(BYDAY=[^;\r\n]*)/g, (m) => m.replace(/ /g, "")),
    from,
    to,
  );
  expect({
    icalOnly: theirs.filter((t) => !ours.includes(t)),
    oursOnly: ours.filter((o) => !theirs.includes(o)),
  }).toEqual(difference);
  // What we write of them gives ical.js the same occurrences.
  expect(icalOccurrences(buildIcs(asEvents(drafts), []), from, to)).toEqual(ours);
}

describe("a second set of calendars of other programs", () => {
  it.each(FILES)("%s", async (name, expected, year, difference) => {
    const calendar = text(name);
    const { drafts, skipped } = await parseIcsFile(calendar, "");
    expect(skipped).toBe(0);
    expect(rows(drafts)).toEqual(expected);
    compareWithIcal(calendar, drafts, year, difference);
  });

  it("cancelled occurrences, a cancelled event and a cancelled series are not read as live ones", async () => {
    const calendar = text("cancelled_occurrences.ics");
    const { drafts, skipped } = await parseIcsFile(calendar, "");
    // Berlin's 10:00 in winter is 12:00 here; the meeting of 9 March moved to the 10th at 11:00,
    // that of 16 March cancelled; the dentist and the course are cancelled as a whole.
    expect([skipped, rows(drafts)]).toEqual([
      2,
      [
        [
          "Team meeting",
          "2026-03-02T12:00",
          "2026-03-02T13:00",
          { kind: "weekly", days: [1], interval: 1, until: "2026-03-23" },
          ["2026-03-09", "2026-03-16"],
          "",
        ],
        ["Team meeting", "2026-03-10T13:00", "2026-03-10T14:00", { kind: "none" }, [], "#20260309T100000"],
        ["Lunch", "2026-03-20T14:00", "2026-03-20T15:00", { kind: "none" }, [], ""],
      ],
    ]);
    compareWithIcal(calendar, drafts, 2026, SAME);
  });

  it("Google: a moved monthly occurrence, written before its series, stands as an event of its own", async () => {
    const { drafts, skipped } = await parseIcsFile(text("issue_62_moved_event.ics"), "");
    // The monthly series is read as its first date alone (21:30 in Berlin, 23:30 here); the
    // occurrence of 31 December moved to the 17th is kept, and the file's order with it.
    expect([skipped, rows(drafts)]).toEqual([
      0,
      [
        ["Karaoke", "2021-12-17T23:30", "2021-12-17T23:30", { kind: "none" }, [], "#20211231T213000"],
        ["Karaoke", "2021-11-26T23:30", "2021-11-26T23:30", { kind: "none" }, [], ""],
      ],
    ]);
  });
});
