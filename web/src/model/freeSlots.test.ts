import { describe, expect, it } from "vitest";
import { formatDateTime } from "./dates";
import { findFreeSlots, roundUpToStep, workingHours, type FreeSlot, type FreeSlotQuery } from "./freeSlots";
import type { Event } from "./records";
import { at, makeEvent } from "./testEvents";
import { TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(TEST_ZONE);

let nextId = 0;
function busy(start: string, end: string, fields: Partial<Event> = {}): Event {
  return makeEvent({ id: `b${++nextId}`, start, end, ...fields });
}

/** One day (Monday 2 March 2026) searched for an hour, from a moment before it. */
function query(fields: Partial<FreeSlotQuery> = {}): FreeSlotQuery {
  return {
    from: at("2026-03-02T00:00"),
    days: 1,
    durationMin: 60,
    dayStartMin: 9 * 60,
    dayEndMin: 19 * 60,
    skipWeekends: false,
    now: at("2026-03-01T08:00"),
    ...fields,
  };
}

const shown = (slots: FreeSlot[]) =>
  slots.map((s) => `${formatDateTime(s.start)}–${formatDateTime(s.end).slice(11)} ${s.gapMinutes}`);

describe("roundUpToStep", () => {
  it.each([
    ["2026-03-02T10:07:00.000", "2026-03-02T10:15"],
    ["2026-03-02T10:14:59.000", "2026-03-02T10:15"],
    ["2026-03-02T10:15:00.000", "2026-03-02T10:15"],
    ["2026-03-02T10:15:00.001", "2026-03-02T10:30"],
    ["2026-03-02T23:50:00.000", "2026-03-03T00:00"],
  ])("%s → %s", (moment, expected) => {
    expect(formatDateTime(roundUpToStep(new Date(moment)))).toBe(expected);
  });
});

describe("workingHours", () => {
  it.each([
    [0, 24, 540, 1140],
    [8, 20, 480, 1200],
    [0, 12, 0, 720],
  ])("settings %i and %i search %i to %i minutes", (start, end, dayStartMin, dayEndMin) => {
    expect(workingHours(start, end)).toEqual({ dayStartMin, dayEndMin });
  });
});

describe("findFreeSlots", () => {
  it.each<[string, Event[], Partial<FreeSlotQuery>, string[]]>([
    [
      "touching events leave no gap between them",
      [busy("2026-03-02T09:00", "2026-03-02T10:00"), busy("2026-03-02T10:00", "2026-03-02T12:00")],
      {},
      ["2026-03-02T12:00–13:00 420"],
    ],
    ["at 10:07 today's slot starts at 10:15", [], { now: at("2026-03-02T10:07") }, ["2026-03-02T10:15–11:15 525"]],
    ["at 18:50 the rounded start is the window's end", [], { now: at("2026-03-02T18:50") }, []],
    [
      "a slot after an event ending 13:05 starts at 13:15",
      [busy("2026-03-02T09:00", "2026-03-02T13:05")],
      {},
      ["2026-03-02T13:15–14:15 345"],
    ],
    [
      "overlapping events block as one",
      [busy("2026-03-02T10:00", "2026-03-02T12:00"), busy("2026-03-02T11:00", "2026-03-02T11:30")],
      {},
      ["2026-03-02T09:00–10:00 60", "2026-03-02T12:00–13:00 420"],
    ],
    [
      "a nested event inside a long one adds nothing",
      [busy("2026-03-02T09:00", "2026-03-02T18:00"), busy("2026-03-02T10:00", "2026-03-02T11:00")],
      {},
      ["2026-03-02T18:00–19:00 60"],
    ],
    [
      "a gap of exactly the duration yields a slot",
      [busy("2026-03-02T09:00", "2026-03-02T12:00"), busy("2026-03-02T13:00", "2026-03-02T19:00")],
      {},
      ["2026-03-02T12:00–13:00 60"],
    ],
    [
      "a gap one minute shorter does not",
      [busy("2026-03-02T09:00", "2026-03-02T12:00"), busy("2026-03-02T12:59", "2026-03-02T19:00")],
      {},
      [],
    ],
    [
      "an all-day event does not block its day",
      [busy("2026-03-02T00:00", "2026-03-02T23:59", { allDay: true })],
      {},
      ["2026-03-02T09:00–10:00 600"],
    ],
    [
      "an event from the night before blocks the morning",
      [busy("2026-03-01T22:00", "2026-03-02T11:00")],
      {},
      ["2026-03-02T11:00–12:00 480"],
    ],
    [
      "a daily series blocks every day searched",
      [busy("2026-02-20T09:00", "2026-02-20T18:30", { recurrence: { kind: "daily", interval: 1 } })],
      { days: 2, durationMin: 30 },
      ["2026-03-02T18:30–19:00 30", "2026-03-03T18:30–19:00 30"],
    ],
    ["hours whose start is not before their end find nothing", [], { dayStartMin: 19 * 60, dayEndMin: 9 * 60 }, []],
    ["equal start and end find nothing", [], { dayStartMin: 600, dayEndMin: 600 }, []],
  ])("%s", (_name, events, fields, expected) => {
    expect(shown(findFreeSlots(events, query(fields)))).toEqual(expected);
  });

  it.each([
    [true, ["2026-03-06"]],
    [false, ["2026-03-06", "2026-03-07", "2026-03-08"]],
  ])("three days from a Friday with skipWeekends %s search %j", (skipWeekends, days) => {
    const slots = findFreeSlots([], query({ from: at("2026-03-06T12:00"), days: 3, skipWeekends }));
    expect(slots.map((s) => formatDateTime(s.start).slice(0, 10))).toEqual(days);
  });

  it("offers nothing before now and one slot per gap, in day order", () => {
    const events = [busy("2026-03-03T12:00", "2026-03-03T13:00")];
    const slots = findFreeSlots(events, query({ from: at("2026-03-02T15:00"), now: at("2026-03-02T15:00"), days: 2 }));
    expect(shown(slots)).toEqual([
      "2026-03-02T15:00–16:00 240",
      "2026-03-03T09:00–10:00 180",
      "2026-03-03T13:00–14:00 360",
    ]);
  });
});
