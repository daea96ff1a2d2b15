import ICAL from "ical.js";
import { beforeAll, describe, expect, it } from "vitest";
import type { Event, Schedule } from "../model/records";
import { expandEvent } from "../model/expansion";
import { makeEvent } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { parseIcs } from "./icsRead";
import { buildIcs, escapeIcsText, foldIcsLine, ownEventId } from "./icsWrite";

beforeAll(() => requireTimeZone(TEST_ZONE));

const SCHEDULES: Schedule[] = [
  {
    id: "s1",
    name: "Учёба",
    color: "#3E63DD",
    icon: "",
    visible: true,
    position: 0,
    createdAt: "2026-01-01T00:00:00.000Z",
  },
  { id: "s2", name: "", color: "#3E63DD", icon: "", visible: true, position: 1, createdAt: "2026-01-01T00:00:00.000Z" },
];
const NOW = new Date(Date.UTC(2026, 9, 27, 6, 5, 9));
const octets = (line: string) => new TextEncoder().encode(line).length;
const lines = (text: string) => text.split("\r\n");
const unfolded = (text: string) => text.replace(/\r\n /g, "").split("\r\n");

describe("escapeIcsText and foldIcsLine", () => {
  it.each<[string, string]>([
    ["a,b;c\\d", "a\\,b\\;c\\\\d"],
    ["one\ntwo\r\nthree\rfour", "one\\ntwo\\nthree\\nfour"],
  ])("escapes %j", (text, escaped) => expect(escapeIcsText(text)).toBe(escaped));

  it("leaves a line of 75 octets alone", () => {
    expect(foldIcsLine("x".repeat(75))).toBe("x".repeat(75));
  });

  it.each<[string, string, number]>([
    ["a 200-character title", `SUMMARY:${"a".repeat(192)}`, 3],
    ["a Cyrillic title", `SUMMARY:${"Лекция по истории ".repeat(6)}`, 3],
    ["emoji of four octets", `SUMMARY:${"📚".repeat(40)}`, 3],
  ])("folds %s at character boundaries within 75 octets", (_, line, physical) => {
    const folded = foldIcsLine(line).split("\r\n");
    expect(folded).toHaveLength(physical);
    for (const [i, piece] of folded.entries()) {
      expect(octets(piece)).toBeLessThanOrEqual(75);
      if (i > 0) expect(piece.startsWith(" ")).toBe(true);
      expect(piece).not.toContain("\uFFFD");
    }
    expect(folded.map((p, i) => (i > 0 ? p.slice(1) : p)).join("")).toBe(line);
  });
});

describe("ownEventId", () => {
  it.each<[string, string | null]>([
    ["ics:t2@trelvik", "t2"],
    ["ics:a@b@trelvik", "a@b"],
    ["ics:@trelvik", null],
    ["ics:abc", null],
    ["c:x@trelvik", null],
  ])("%s gives %s", (key, id) => {
    expect(ownEventId(key)).toBe(id);
  });

  it("gives back the id of an event of our own written and read again", () => {
    const [draft] = parseIcs(buildIcs([makeEvent({ id: "e-1", title: "x" })], []), "").drafts;
    expect(ownEventId(draft.sourceKey ?? "")).toBe("e-1");
  });
});

describe("buildIcs", () => {
  const events: Event[] = [
    makeEvent({
      id: "t1",
      scheduleId: "s1",
      title: "Лекция, часть 1",
      start: "2026-10-27T09:00",
      end: "2026-10-27T10:30",
      location: "Ауд. 214",
      note: "Взять\nтетрадь",
      url: "https://example.com/x",
      tags: ["история", ""],
      sourceKey: "ics:abc",
    }),
    makeEvent({
      id: "t2",
      scheduleId: "s2",
      title: "",
      start: "2026-10-28T00:00",
      end: "2026-10-30T23:59",
      allDay: true,
      recurrence: { kind: "weekly", days: [3, 5], interval: 2, until: "2026-12-31" },
      exceptions: ["2026-11-11"],
    }),
    makeEvent({
      id: "t3",
      scheduleId: "gone",
      title: "Бег",
      start: "2026-10-27T07:00",
      end: "2026-10-27T08:00",
      recurrence: { kind: "daily", interval: 1, until: "2026-11-30" },
      exceptions: ["2026-10-29", "2026-10-28"],
      sourceKey: "c:бег|...",
    }),
    makeEvent({
      id: "t4",
      scheduleId: "s1",
      title: "Без дней",
      start: "2026-10-27T07:00",
      end: "2026-10-27T08:00",
      recurrence: { kind: "weekly", days: [], interval: 1 },
      exceptions: ["2026-10-20"],
    }),
    makeEvent({
      id: "t5",
      scheduleId: "s1",
      title: "Один",
      start: "2026-10-27T07:00",
      end: "2026-10-27T08:00",
      exceptions: ["2026-10-27"],
    }),
  ];
  const text = buildIcs(events, SCHEDULES, "Мой, календарь", NOW);

  it("writes the header, every event and CR LF line ends", () => {
    expect(text.endsWith("END:VCALENDAR\r\n")).toBe(true);
    expect(text.replace(/\r\n/g, "")).not.toMatch(/[\r\n]/);
    expect(lines(text).slice(0, 5)).toEqual([
      "BEGIN:VCALENDAR",
      "VERSION:2.0",
      "PRODID:-//QORV//Trelvik//RU",
      "CALSCALE:GREGORIAN",
      "X-WR-CALNAME:Мой\\, календарь",
    ]);
    expect(unfolded(text).filter((l) => l.startsWith("DTSTAMP:"))).toEqual(Array(5).fill("DTSTAMP:20261027T060509Z"));
  });

  it("writes UIDs, times, texts, categories and rules", () => {
    const all = unfolded(text);
    expect(all).toEqual(
      expect.arrayContaining([
        "UID:abc",
        "DTSTART:20261027T090000",
        "DTEND:20261027T103000",
        "SUMMARY:Лекция\\, часть 1",
        "LOCATION:Ауд. 214",
        "DESCRIPTION:Взять\\nтетрадь",
        "URL:https://example.com/x",
        "CATEGORIES:Учёба,история",
        "UID:t2@trelvik",
        "DTSTART;VALUE=DATE:20261028",
        "DTEND;VALUE=DATE:20261031",
        "SUMMARY:",
        "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=WE,FR;UNTIL=20261231",
        "EXDATE;VALUE=DATE:20261111",
        "UID:t3@trelvik",
        "RRULE:FREQ=DAILY;INTERVAL=1;UNTIL=20261130T235959",
        "EXDATE:20261029T070000",
        "EXDATE:20261028T070000",
      ]),
    );
    expect(all.filter((l) => l.startsWith("CATEGORIES"))).toHaveLength(3);
    // Rules and excluded dates of the two series only.
    expect(all.filter((l) => l.startsWith("RRULE"))).toHaveLength(2);
    expect(all.filter((l) => l.startsWith("EXDATE"))).toHaveLength(3);
  });

  it("lets no text or identity start a line of its own", () => {
    const evil = makeEvent({
      title: "a\rEND:VEVENT",
      location: "b\r\nBEGIN:VTODO",
      url: "https://x\r\nATTACH:y",
      sourceKey: "ics:u\rRRULE:FREQ=DAILY",
    });
    const all = unfolded(buildIcs([evil], [], undefined, NOW));
    expect(all.filter((l) => /^(END:VEVENT|BEGIN:VTODO|ATTACH|RRULE)/.test(l))).toEqual(["END:VEVENT"]);
    expect(parseIcs(buildIcs([evil], [], undefined, NOW), "").drafts[0]).toMatchObject({
      title: "a\nEND:VEVENT",
      location: "b\nBEGIN:VTODO",
      recurrence: { kind: "none" },
    });
  });

  it("comes back through parseIcs with the same data", () => {
    const back = parseIcs(text, "").drafts;
    expect(
      back.map((d) => [
        d.title,
        d.start,
        d.end,
        d.allDay,
        d.location,
        d.note,
        d.url,
        d.tags,
        d.exceptions,
        d.recurrence,
        d.sourceKey,
      ]),
    ).toEqual([
      [
        "Лекция, часть 1",
        "2026-10-27T09:00",
        "2026-10-27T10:30",
        false,
        "Ауд. 214",
        "Взять\nтетрадь",
        "https://example.com/x",
        ["Учёба", "история"],
        [],
        { kind: "none" },
        "ics:abc",
      ],
      [
        "Без названия",
        "2026-10-28T00:00",
        "2026-10-30T23:59",
        true,
        "",
        "",
        "",
        [],
        ["2026-11-11"],
        { kind: "weekly", days: [3, 5], interval: 2, until: "2026-12-31" },
        "ics:t2@trelvik",
      ],
      [
        "Бег",
        "2026-10-27T07:00",
        "2026-10-27T08:00",
        false,
        "",
        "",
        "",
        [],
        ["2026-10-28", "2026-10-29"],
        { kind: "daily", interval: 1, until: "2026-11-30" },
        "ics:t3@trelvik",
      ],
      [
        "Без дней",
        "2026-10-27T07:00",
        "2026-10-27T08:00",
        false,
        "",
        "",
        "",
        ["Учёба"],
        [],
        { kind: "none" },
        "ics:t4@trelvik",
      ],
      [
        "Один",
        "2026-10-27T07:00",
        "2026-10-27T08:00",
        false,
        "",
        "",
        "",
        ["Учёба"],
        [],
        { kind: "none" },
        "ics:t5@trelvik",
      ],
    ]);
  });

  it("is read by a second, independent iCalendar parser without errors", () => {
    const component = new ICAL.Component(ICAL.parse(text));
    const vevents = component.getAllSubcomponents("vevent");
    expect(vevents).toHaveLength(5);
    const first = new ICAL.Event(vevents[0]);
    expect([first.uid, first.summary, first.location, first.description]).toEqual([
      "abc",
      "Лекция, часть 1",
      "Ауд. 214",
      "Взять\nтетрадь",
    ]);
    expect(first.startDate.toString()).toBe("2026-10-27T09:00:00");
    const allDay = new ICAL.Event(vevents[1]);
    expect(allDay.startDate.isDate).toBe(true);
    expect(allDay.endDate.toString()).toBe("2026-10-31");
    // The weekly all-day series expands to Wednesdays and Fridays every other week, skipping 11 November.
    const expansion = new ICAL.RecurExpansion({ component: vevents[1], dtstart: allDay.startDate });
    const dates: string[] = [];
    for (let next = expansion.next(); next && dates.length < 4; next = expansion.next()) dates.push(next.toString());
    expect(dates).toEqual(["2026-10-28", "2026-10-30", "2026-11-13", "2026-11-25"]);
    expect(vevents[1].getAllProperties("exdate").map((p) => String(p.getFirstValue()))).toEqual(["2026-11-11"]);
    // A weekly rule without days has its start alone, here and there.
    const noDays = new ICAL.RecurExpansion({ component: vevents[3], dtstart: new ICAL.Event(vevents[3]).startDate });
    const once: string[] = [];
    for (let next = noDays.next(); next && once.length < 3; next = noDays.next()) once.push(next.toString());
    expect(once).toEqual(["2026-10-27T07:00:00"]);
    expect(expandEvent(events[3], new Date(2026, 9, 1), new Date(2027, 0, 1)).map((o) => o.date)).toEqual([
      "2026-10-27",
    ]);
    // An X- property is of unknown type to it, so its value stays escaped.
    expect(component.getFirstPropertyValue("x-wr-calname")).toBe("Мой\\, календарь");
  });
});

describe("buildIcs: the first occurrence as DTSTART", () => {
  // Others take DTSTART as the first occurrence; here a series occurs only on its days.
  const series = (overrides: Partial<Event>) =>
    makeEvent({
      id: "m",
      scheduleId: "s1",
      title: "1:1 с наставником",
      start: "2026-10-26T16:00",
      end: "2026-10-26T16:45",
      ...overrides,
    });
  it.each<[string, Partial<Event>, string[]]>([
    [
      "a weekly series starting on a Monday, held on Fridays",
      { recurrence: { kind: "weekly", days: [5], interval: 1, until: "2026-12-25" } },
      ["DTSTART:20261030T160000", "DTEND:20261030T164500"],
    ],
    [
      "its first Friday excluded",
      { recurrence: { kind: "weekly", days: [5], interval: 1 }, exceptions: ["2026-10-30"] },
      ["DTSTART:20261106T160000", "DTEND:20261106T164500", "EXDATE:20261030T160000"],
    ],
    [
      "every other week from a Tuesday, held on Mondays",
      { start: "2026-10-27T16:00", end: "2026-10-27T16:45", recurrence: { kind: "weekly", days: [1], interval: 2 } },
      ["DTSTART:20261109T160000", "DTEND:20261109T164500"],
    ],
    [
      "a daily series whose first two days are excluded",
      { recurrence: { kind: "daily", interval: 1 }, exceptions: ["2026-10-26", "2026-10-27"] },
      ["DTSTART:20261028T160000", "DTEND:20261028T164500", "EXDATE:20261026T160000", "EXDATE:20261027T160000"],
    ],
    [
      "an all-day series of two days from a Monday, held on Wednesdays",
      {
        start: "2026-10-26T00:00",
        end: "2026-10-27T23:59",
        allDay: true,
        recurrence: { kind: "weekly", days: [3], interval: 1 },
      },
      ["DTSTART;VALUE=DATE:20261028", "DTEND;VALUE=DATE:20261030"],
    ],
    [
      "a series that ends before its first Friday: it shows nothing, so its start is excluded",
      { recurrence: { kind: "weekly", days: [5], interval: 1, until: "2026-10-29" } },
      ["DTSTART:20261026T160000", "DTEND:20261026T164500", "EXDATE:20261026T160000"],
    ],
  ])("%s", (_, overrides, expected) => {
    const event = series(overrides);
    const text = buildIcs([event], SCHEDULES, "x", NOW);
    const written = unfolded(text).filter((l) => /^(DTSTART|DTEND|EXDATE)/.test(l));
    expect(written).toEqual(expected);
    // ical.js gives the very occurrences of the calendar here, over a year.
    const vevent = new ICAL.Component(ICAL.parse(text)).getFirstSubcomponent("vevent") as InstanceType<
      typeof ICAL.Component
    >;
    const theirs: string[] = [];
    const expansion = new ICAL.Event(vevent).iterator();
    for (let next = expansion.next(); next && next.year < 2028; next = expansion.next())
      if (next.year === 2026 || next.year === 2027) theirs.push(next.toString().slice(0, 10));
    const ours = expandEvent(event, new Date(2026, 0, 1), new Date(2028, 0, 1)).map((o) => o.date);
    expect(theirs).toEqual(ours);
  });
});
