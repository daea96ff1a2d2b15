// Wall clocks of named zones on the days their clocks change, read through
// IANA names and through VTIMEZONE definitions as calendars carry them.
import ICAL from "ical.js";
import { describe, expect, it } from "vitest";
import { parseIcsDateTime } from "./icsRead";
import { zoneReader } from "./icsZones";

// The rules as calendar programs write them, under names that are no IANA zone.
const DEFINITIONS = new Map([
  [
    "Berlin (file)",
    `BEGIN:VTIMEZONE
TZID:Berlin (file)
BEGIN:DAYLIGHT
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
DTSTART:19700329T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
END:DAYLIGHT
BEGIN:STANDARD
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
DTSTART:19701025T030000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
END:STANDARD
END:VTIMEZONE`,
  ],
  [
    "New York (file)",
    `BEGIN:VTIMEZONE
TZID:New York (file)
BEGIN:DAYLIGHT
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
DTSTART:20070311T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU
END:DAYLIGHT
BEGIN:STANDARD
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
DTSTART:20071104T020000
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
END:STANDARD
END:VTIMEZONE`,
  ],
  [
    "Sydney (file)",
    `BEGIN:VTIMEZONE
TZID:Sydney (file)
BEGIN:STANDARD
TZOFFSETFROM:+1100
TZOFFSETTO:+1000
DTSTART:20080406T030000
RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU
END:STANDARD
BEGIN:DAYLIGHT
TZOFFSETFROM:+1000
TZOFFSETTO:+1100
DTSTART:20081005T020000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU
END:DAYLIGHT
END:VTIMEZONE`,
  ],
  [
    // Chile changes at midnight: the spring gap is the day's first hour.
    "Santiago (file)",
    `BEGIN:VTIMEZONE
TZID:Santiago (file)
BEGIN:STANDARD
TZOFFSETFROM:-0300
TZOFFSETTO:-0400
DTSTART:20190407T000000
RRULE:FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=2,3,4,5,6,7,8;BYDAY=SU
END:STANDARD
BEGIN:DAYLIGHT
TZOFFSETFROM:-0400
TZOFFSETTO:-0300
DTSTART:20190908T000000
RRULE:FREQ=YEARLY;BYMONTH=9;BYMONTHDAY=2,3,4,5,6,7,8;BYDAY=SU
END:DAYLIGHT
END:VTIMEZONE`,
  ],
]);
const IANA: Record<string, string> = {
  "Berlin (file)": "Europe/Berlin",
  "New York (file)": "America/New_York",
  "Sydney (file)": "Australia/Sydney",
  "Santiago (file)": "America/Santiago",
};

type Kind = "plain" | "gap" | "repeated";

// Zone, wall clock as written, the instant it means, and whether it falls in a gap or a repeated hour.
const CASES: [string, string, string, Kind][] = [
  ["Berlin (file)", "20260329T013000", "2026-03-29T00:30Z", "plain"],
  ["Berlin (file)", "20260329T023000", "2026-03-29T01:30Z", "gap"],
  ["Berlin (file)", "20260329T030000", "2026-03-29T01:00Z", "plain"],
  ["Berlin (file)", "20261025T010000", "2026-10-24T23:00Z", "plain"],
  ["Berlin (file)", "20261025T023000", "2026-10-25T00:30Z", "repeated"],
  ["Berlin (file)", "20261025T030000", "2026-10-25T02:00Z", "plain"],
  ["New York (file)", "20260308T023000", "2026-03-08T07:30Z", "gap"],
  ["New York (file)", "20260308T030000", "2026-03-08T07:00Z", "plain"],
  ["New York (file)", "20260308T063000", "2026-03-08T10:30Z", "plain"],
  ["New York (file)", "20261101T003000", "2026-11-01T04:30Z", "plain"],
  ["New York (file)", "20261101T013000", "2026-11-01T05:30Z", "repeated"],
  ["New York (file)", "20261101T020000", "2026-11-01T07:00Z", "plain"],
  ["Sydney (file)", "20260405T000000", "2026-04-04T13:00Z", "plain"],
  ["Sydney (file)", "20260405T023000", "2026-04-04T15:30Z", "repeated"],
  ["Sydney (file)", "20260405T030000", "2026-04-04T17:00Z", "plain"],
  ["Sydney (file)", "20261004T023000", "2026-10-03T16:30Z", "gap"],
  ["Sydney (file)", "20261004T030000", "2026-10-03T16:00Z", "plain"],
  ["Santiago (file)", "20260404T223000", "2026-04-05T01:30Z", "plain"],
  ["Santiago (file)", "20260404T233000", "2026-04-05T02:30Z", "repeated"],
  ["Santiago (file)", "20260405T000000", "2026-04-05T04:00Z", "plain"],
  ["Santiago (file)", "20260906T003000", "2026-09-06T04:30Z", "gap"],
  ["Santiago (file)", "20260906T010000", "2026-09-06T04:00Z", "plain"],
];

const zones = zoneReader(DEFINITIONS);
const icalZones = new Map(
  [...DEFINITIONS].map(([tzid, text]) => [
    tzid,
    new ICAL.Timezone({ component: new ICAL.Component(ICAL.parse(text)), tzid }),
  ]),
);

const utc = (ms: number | undefined) => (ms === undefined ? "unread" : `${new Date(ms).toISOString().slice(0, 16)}Z`);

/** The instant ical.js gives the same wall clock in the same definition. */
function icalInstant(tzid: string, value: string): number {
  const time = ICAL.Time.fromDateTimeString(
    `${value.slice(0, 4)}-${value.slice(4, 6)}-${value.slice(6, 8)}T${value.slice(9, 11)}:${value.slice(11, 13)}:00`,
  );
  time.zone = icalZones.get(tzid) as InstanceType<typeof ICAL.Timezone>;
  return time.toUnixTime() * 1000;
}

describe("wall clocks on clock-change days", () => {
  it.each(CASES)("%s %s is %s (%s)", (tzid, value, instant, kind) => {
    const byName = parseIcsDateTime(value, IANA[tzid])?.moment.getTime();
    const byDefinition = parseIcsDateTime(value, tzid, zones)?.moment.getTime();
    // One rule for both kinds of zone.
    expect([utc(byName), utc(byDefinition)]).toEqual([instant, instant]);
    // ical.js reads the same definitions to the same instants, except that it
    // takes the later of a repeated hour and moves a time in a gap backwards,
    // an hour from the first instant both times.
    const theirs = icalInstant(tzid, value);
    expect(utc(theirs)).toBe(
      kind === "plain" ? instant : utc(Date.parse(instant) + (kind === "gap" ? -1 : 1) * 3_600_000),
    );
  });
});
