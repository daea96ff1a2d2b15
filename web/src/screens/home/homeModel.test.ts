import { beforeAll, describe, expect, it } from "vitest";
import { ruText } from "../../i18n";
import { enText } from "../../i18n/en";
import { expandEvents } from "../../model/expansion";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { scheduleProgress } from "../../model/statistics";
import {
  cachedScheduleProgress,
  dayLists,
  eventsNear,
  formatMinutesLeft,
  homeFreeSlots,
  laterOccurrences,
  occurrencesWithin,
  weekLists,
} from "./homeModel";

beforeAll(() => requireTimeZone(TEST_ZONE));

describe("the greeting", () => {
  it.each([
    [0, "Доброй ночи", "Good night"],
    [4, "Доброй ночи", "Good night"],
    [5, "Доброе утро", "Good morning"],
    [11, "Доброе утро", "Good morning"],
    [12, "Добрый день", "Good afternoon"],
    [17, "Добрый день", "Good afternoon"],
    [18, "Добрый вечер", "Good evening"],
    [22, "Добрый вечер", "Good evening"],
    [23, "Доброй ночи", "Good night"],
  ])("at %i:00 is %j / %j", (hour, ru, en) => {
    expect([ruText.home.greeting(hour), enText.home.greeting(hour)]).toEqual([ru, en]);
  });
});

describe("formatMinutesLeft", () => {
  it.each([
    [30, "1 мин"],
    [60, "1 мин"],
    [61, "2 мин"],
    [0, "1 мин"],
    [-5, "1 мин"],
    [3600, "1 ч"],
    [5430, "1 ч 31 мин"],
  ])("%i seconds show %j", (seconds, text) => {
    expect(formatMinutesLeft(seconds, ruText)).toBe(text);
  });
});

const DAY = "2026-03-04";
const ev = (id: string, span: string, fields = {}) => {
  const [s, e] = span.split("-");
  return makeEvent({ id, title: id, start: `${DAY}T${s}`, end: `${DAY}T${e}`, ...fields });
};
const todayOf = (events: ReturnType<typeof ev>[]) => expandEvents(events, at(DAY), at("2026-03-05"));

describe("the day's lists", () => {
  const day = [
    ev("a", "08:00-09:00"),
    ev("b", "10:00-11:00"),
    ev("c", "12:00-13:00"),
    ev("all", "00:00-23:59", { allDay: true }),
  ];

  it("switches the hero from the current occurrence to the next at its end minute", () => {
    const at1059 = dayLists(todayOf(day), [], at(`${DAY}T10:59`));
    expect([at1059.current?.event.id, at1059.next?.event.id]).toEqual(["b", "c"]);
    const at1100 = dayLists(todayOf(day), [], at(`${DAY}T11:00`));
    expect([at1100.current?.event.id, at1100.next?.event.id]).toEqual([undefined, "c"]);
  });

  it("takes the next occurrence from the following days when today has none ahead", () => {
    const later = expandEvents(
      [makeEvent({ id: "far", start: "2026-03-07T09:00", end: "2026-03-07T10:00" })],
      at("2026-03-05"),
      at("2026-04-03"),
    );
    expect(dayLists(todayOf(day), later, at(`${DAY}T14:00`)).next?.event.id).toBe("far");
    expect(dayLists(todayOf(day), [], at(`${DAY}T14:00`)).next).toBeNull();
  });

  it("plans what is left, or the last four once all is over, never all-day ones", () => {
    const six = ["07", "08", "09", "10", "11", "12"].map((h) => ev(`e${h}`, `${h}:00-${h}:30`));
    const morning = dayLists(todayOf([...six, ...day.slice(3)]), [], at(`${DAY}T08:10`));
    expect([morning.left, morning.planRows.map((o) => o.event.id)]).toEqual([5, ["e08", "e09", "e10", "e11", "e12"]]);
    const evening = dayLists(todayOf(six), [], at(`${DAY}T20:00`));
    expect([evening.left, evening.planRows.map((o) => o.event.id)]).toEqual([0, ["e09", "e10", "e11", "e12"]]);
  });
});

describe("the week's share done", () => {
  it("rounds 3 done of 8 to 38 % and gives 0 % and empty bars for an empty week", () => {
    const monday = "2026-03-02";
    const on = (id: string, date: string, done: boolean) =>
      makeEvent({ id, start: `${date}T09:00`, end: `${date}T10:00`, done: done ? [date] : [] });
    const withMissed = [
      ...["2026-03-02", "2026-03-03", "2026-03-04"].map((d, i) => on(`done${i}`, d, true)),
      makeEvent({ id: "missed", start: `${monday}T12:00`, end: `${monday}T13:00` }),
      ...["2026-03-05", "2026-03-06", "2026-03-07", "2026-03-08"].map((d, i) => on(`ahead${i}`, d, false)),
    ];
    const occurrences = expandEvents(withMissed, at(monday), at("2026-03-09"));
    const week = weekLists(occurrences, at("2026-03-04T12:00"), 1);
    expect([week.breakdown.done, week.breakdown.missed, week.breakdown.upcoming]).toEqual([3, 1, 4]);
    expect(week.donePercent).toBe(38);
    expect(weekLists([], at("2026-03-04T12:00"), 1)).toMatchObject({ donePercent: 0, bars: [0, 0, 0, 0, 0, 0, 0] });
  });
});

describe("the shortcuts of the minute's lists give what the full computations give", () => {
  // Seeded events around the day: one-offs, daily and weekly series, some ended, some done.
  let seed = 7;
  const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648), seed / 2_147_483_648);
  const pad = (n: number) => String(n).padStart(2, "0");
  const events = Array.from({ length: 160 }, (_, i) => {
    const d = new Date(2026, 2, 4 - Math.floor(random() * 60) + Math.floor(random() * 12));
    const day = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    const h = 7 + Math.floor(random() * 12);
    const r = random();
    const recurrence =
      r < 0.5
        ? ({ kind: "none" } as const)
        : r < 0.75
          ? ({
              kind: "daily",
              interval: 1 + Math.floor(random() * 3),
              ...(random() < 0.3 ? { until: "2026-03-03" } : {}),
            } as const)
          : ({ kind: "weekly", days: [Math.floor(random() * 7)], interval: 1 } as const);
    return makeEvent({
      id: `r${i}`,
      scheduleId: `s${i % 2}`,
      start: `${day}T${pad(h)}:00`,
      end: `${day}T${pad(h + 1)}:30`,
      recurrence,
      done: random() < 0.3 ? [day] : [],
    });
  });

  it("counts schedule progress as the statistics do, minute after minute", () => {
    for (const time of [
      "2026-03-04T08:59",
      "2026-03-04T09:00",
      "2026-03-04T10:30",
      "2026-03-04T10:31",
      "2026-03-05T23:59",
      "2026-03-04T10:30",
    ]) {
      for (const s of ["s0", "s1"]) {
        const own = events.filter((e) => e.scheduleId === s);
        expect(cachedScheduleProgress(own, at(time)), `${s} at ${time}`).toEqual(scheduleProgress(own, at(time)));
      }
    }
  });

  it("finds the same free slots among the events near the days and the same next occurrence in growing windows", () => {
    const day = at("2026-03-04");
    for (const time of ["2026-03-04T06:00", "2026-03-04T12:15", "2026-03-04T18:45"]) {
      const hours = { dayStartHour: 0, dayEndHour: 24 };
      expect(homeFreeSlots(eventsNear(events, day, 3), hours, at(time))).toEqual(
        homeFreeSlots(events, hours, at(time)),
      );
    }
    const tomorrow = at("2026-03-05");
    const horizon = at("2026-04-03");
    const expand = (from: Date, to: Date) => expandEvents(events, from, to);
    const full = dayLists([], expand(tomorrow, horizon), at("2026-03-04T23:00"));
    expect(dayLists([], laterOccurrences(expand, tomorrow, horizon), at("2026-03-04T23:00")).next).toEqual(full.next);
    const sparse = events.filter((e) => e.recurrence.kind === "none");
    const sparseExpand = (from: Date, to: Date) => expandEvents(sparse, from, to);
    expect(dayLists([], laterOccurrences(sparseExpand, tomorrow, horizon), at("2026-03-04T23:00")).next).toEqual(
      dayLists([], sparseExpand(tomorrow, horizon), at("2026-03-04T23:00")).next,
    );
  });
});

describe("days cut from the week's occurrences", () => {
  // Monday 2 March to Monday 9 March 2026; the cut must equal an expansion of the day itself.
  const weekFrom = at("2026-03-02");
  const weekTo = at("2026-03-09");
  const events = [
    ev("late", "23:30-23:30", { start: "2026-03-03T23:30", end: "2026-03-04T01:00" }),
    ev("midnight", "00:00-00:00", { start: "2026-03-05T00:00", end: "2026-03-05T00:00" }),
    ev("ends-at-midnight", "22:00-00:00", { end: "2026-03-05T00:00" }),
    ev("daily", "09:00-10:00", {
      start: "2026-02-20T09:00",
      end: "2026-02-20T10:00",
      recurrence: { kind: "daily", interval: 1 },
      exceptions: ["2026-03-05"],
    }),
    ev("same", "09:00-09:30"),
    ev("all", "00:00-23:59", { allDay: true }),
    ev("long", "12:00-12:00", { start: "2026-03-01T12:00", end: "2026-03-06T12:00" }),
  ];
  const week = expandEvents(events, weekFrom, weekTo);

  it.each([
    ["2026-03-04", "2026-03-05"],
    ["2026-03-05", "2026-03-06"],
    ["2026-03-02", "2026-03-03"],
    ["2026-03-08", "2026-03-09"],
    ["2026-03-05", "2026-03-12"],
  ])("[%s, %s)", (from, to) => {
    const cut = occurrencesWithin(week, weekFrom, weekTo, at(from), at(to));
    if (at(to) > weekTo) expect(cut).toBeNull();
    else expect(cut?.map((o) => o.key)).toEqual(expandEvents(events, at(from), at(to)).map((o) => o.key));
  });

  it("finds something on the cut days", () => {
    expect(
      occurrencesWithin(week, weekFrom, weekTo, at("2026-03-04"), at("2026-03-05"))?.map((o) => o.event.id),
    ).toEqual(expect.arrayContaining(["late", "ends-at-midnight", "daily", "same", "all", "long"]));
  });
});
