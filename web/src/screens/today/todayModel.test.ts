import { enUS, ru } from "date-fns/locale";
import { describe, expect, it } from "vitest";
import { ruText } from "../../i18n";
import { enText } from "../../i18n/en";
import { expandEvents } from "../../model/expansion";
import type { Event } from "../../model/records";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { findBreaks, formatCountdown, secondsUntil } from "../period/dayTimeline";
import {
  breakInProgress,
  currentOccurrences,
  elapsedShare,
  firstFollowing,
  minutesLeft,
  nextOccurrenceAfter,
  rowOpacity,
  splitDay,
  todayHeader,
  tomorrowRows,
} from "./todayModel";

requireTimeZone(TEST_ZONE);

const DAY = "2026-03-04";
function dayOf(events: Event[]) {
  return expandEvents(events, at(DAY), at("2026-03-05"));
}
const timed = (id: string, from: string, to: string, extra: Partial<Event> = {}) =>
  makeEvent({ id, title: id, start: `${DAY}T${from}`, end: `${DAY}T${to}`, ...extra });

describe("the now and next cards", () => {
  const { timed: list } = splitDay(
    dayOf([
      timed("lecture", "10:00", "11:00"),
      timed("seminar", "11:30", "12:30"),
      timed("gym", "18:00", "19:00"),
      makeEvent({ id: "all", title: "all", start: `${DAY}T00:00`, end: `${DAY}T23:59`, allDay: true }),
    ]),
  );

  it("at 10:15 shows 45 minutes left and a countdown of 1:15:00, ten seconds later 1:14:50", () => {
    const now = at(`${DAY}T10:15`);
    const [current] = currentOccurrences(list, now);
    expect(current.event.id).toBe("lecture");
    expect(minutesLeft(current.end, now)).toBe(45);
    const next = nextOccurrenceAfter(list, now);
    expect(next?.event.id).toBe("seminar");
    expect(formatCountdown(secondsUntil(next!.start, now.getTime()))).toBe("1:15:00");
    expect(formatCountdown(secondsUntil(next!.start, now.getTime() + 10_000))).toBe("1:14:50");
  });

  it.each([
    ["09:59", [], "lecture"],
    ["10:00", ["lecture"], "seminar"],
    ["10:59", ["lecture"], "seminar"],
    ["11:00", [], "seminar"],
    ["19:00", [], null],
  ])("at %s the current ones are %j and the next is %s", (time, current, next) => {
    const now = at(`${DAY}T${time}`);
    expect(currentOccurrences(list, now).map((o) => o.event.id)).toEqual(current);
    expect(nextOccurrenceAfter(list, now)?.event.id ?? null).toBe(next);
  });

  it("with two running at once the first in order comes first (ties by title)", () => {
    const both = dayOf([timed("b", "10:00", "11:00"), timed("a", "10:00", "10:30"), timed("c", "09:00", "12:00")]);
    expect(currentOccurrences(splitDay(both).timed, at(`${DAY}T10:10`)).map((o) => o.event.id)).toEqual([
      "c",
      "a",
      "b",
    ]);
  });

  it("finds the break in progress and rounds its minutes left up", () => {
    const breaks = findBreaks(list);
    expect(breakInProgress(breaks, at(`${DAY}T10:59`))).toBe(null);
    const gap = breakInProgress(breaks, at(`${DAY}T11:00`));
    expect(gap?.beforeKey).toBe(`seminar:${DAY}`);
    const now = new Date(at(`${DAY}T11:10`).getTime() + 20_000);
    expect(minutesLeft(gap!.end, now)).toBe(20);
    expect(elapsedShare(gap!.start, gap!.end, at(`${DAY}T11:15`))).toBe(0.5);
    expect(breakInProgress(breaks, at(`${DAY}T11:30`))).toBe(null);
  });
});

describe("elapsedShare", () => {
  it.each([
    ["10:00", "11:00", "09:00", 0],
    ["10:00", "11:00", "10:15", 0.25],
    ["10:00", "11:00", "12:00", 1],
    ["10:00", "10:00", "09:00", 1],
  ])("%s–%s at %s is %d", (s, e, now, share) => {
    expect(elapsedShare(at(`${DAY}T${s}`), at(`${DAY}T${e}`), at(`${DAY}T${now}`))).toBe(share);
  });
});

describe("rowOpacity", () => {
  const [over, done, ahead] = dayOf([
    timed("a", "08:00", "09:00"),
    timed("b", "08:30", "09:30", { done: [DAY] }),
    timed("c", "12:00", "13:00"),
  ]);
  const now = at(`${DAY}T10:00`);
  it.each([
    ["an occurrence that is over, on today", over, true, 0.45],
    ["the same on another day", over, false, 1],
    ["a done one", done, true, 0.7],
    ["a done one on another day", done, false, 0.7],
    ["one still ahead", ahead, true, 1],
  ])("%s", (_name, occ, isToday, opacity) => {
    expect(rowOpacity(occ, now, isToday)).toBe(opacity);
  });
});

describe("todayHeader", () => {
  const occurrences = dayOf([
    timed("a", "09:00", "10:30", { done: [DAY], tags: ["study"] }),
    timed("b", "10:00", "11:00", { tags: ["study"] }),
  ]);
  it.each([
    [true, occurrences, ruText, ru, "Сегодня", "Среда, 4 марта · 2 события · 2 ч · пройдено 1 · #study 2"],
    [false, occurrences, ruText, ru, "Среда", "4 марта 2026 · 2 события · 2 ч · пройдено 1 · #study 2"],
    [false, [], ruText, ru, "Среда", "4 марта 2026"],
    [true, [], enText, enUS, "Today", "Wednesday, 4 March"],
    [false, occurrences, enText, enUS, "Wednesday", "4 March 2026 · 2 events · 2 h · 1 done · #study 2"],
  ] as const)("today %s, %#", (isToday, list, text, locale, title, subtitle) => {
    expect(todayHeader(at(DAY), isToday, list, text, locale)).toEqual({ title, subtitle });
  });
});

describe("tomorrowRows", () => {
  const following = (n: number, extra: Event[] = []) =>
    expandEvents(
      [
        ...Array.from({ length: n }, (_, i) =>
          makeEvent({
            id: `t${i}`,
            title: `t${String(i).padStart(2, "0")}`,
            start: "2026-03-05T09:00",
            end: "2026-03-05T10:00",
          }),
        ),
        ...extra,
      ],
      at("2026-03-05"),
      at("2026-05-03"),
    );
  it.each([
    [0, 0, 0],
    [8, 8, 0],
    [11, 8, 3],
  ])("%d tomorrow give %d rows and %d more", (n, rows, more) => {
    const r = tomorrowRows(following(n), at(DAY));
    expect([r.rows.length, r.more]).toEqual([rows, more]);
  });

  it("leaves out what runs into tomorrow from today and what comes later", () => {
    const r = tomorrowRows(
      following(1, [
        makeEvent({ id: "overnight", start: `${DAY}T23:00`, end: "2026-03-05T01:00" }),
        makeEvent({ id: "later", start: "2026-03-06T09:00", end: "2026-03-06T10:00" }),
      ]),
      at(DAY),
    );
    expect(r.rows.map((o) => o.event.id)).toEqual(["t0"]);
  });
});

describe("firstFollowing", () => {
  // The first occurrence after a free day, wherever it falls in the sixty days, is the one the
  // whole span would put first; the spans searched stop at the first that has any.
  const weekly = makeEvent({
    id: "weekly",
    start: "2026-02-02T08:00",
    end: "2026-02-02T09:00",
    recurrence: { kind: "weekly", days: [1], interval: 1 },
  });
  it.each([
    [
      "tomorrow, an all-day one before a timed one",
      [
        makeEvent({ id: "t", start: "2026-03-05T07:00", end: "2026-03-05T08:00" }),
        makeEvent({ id: "a", start: "2026-03-05T00:00", end: "2026-03-05T23:59", allDay: true }),
      ],
      "a",
      1,
    ],
    [
      "within the week, before a series",
      [makeEvent({ id: "fri", start: "2026-03-06T07:00", end: "2026-03-06T08:00" }), weekly],
      "fri",
      2,
    ],
    [
      "the series within the week",
      [weekly, makeEvent({ id: "late", start: "2026-04-20T07:00", end: "2026-04-20T08:00" })],
      "weekly",
      2,
    ],
    ["a month later", [makeEvent({ id: "april", start: "2026-04-10T09:00", end: "2026-04-10T10:00" })], "april", 3],
    ["past the sixty days", [makeEvent({ id: "june", start: "2026-06-10T09:00", end: "2026-06-10T10:00" })], null, 3],
    ["before the day only", [makeEvent({ id: "past", start: "2026-03-01T09:00", end: "2026-03-01T10:00" })], null, 3],
  ] as const)("%s", (_, events, id, spans) => {
    const asked: string[] = [];
    const found = firstFollowing((from, to) => {
      asked.push(`${from.toISOString()}/${to.toISOString()}`);
      return expandEvents(events, from, to);
    }, at(DAY));
    expect(found?.event.id ?? null).toBe(id);
    expect(found?.key).toBe(expandEvents(events, at("2026-03-05"), at("2026-05-04"))[0]?.key);
    expect(asked).toHaveLength(spans);
  });
});
