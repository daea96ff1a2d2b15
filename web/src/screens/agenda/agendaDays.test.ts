import { describe, expect, it } from "vitest";
import { eventListsRemembered } from "../../model/expansionCache";
import type { Event } from "../../model/records";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { agendaDays, findInDays } from "./agendaDays";
import { agendaRange } from "./agendaModel";

requireTimeZone(TEST_ZONE);

const range = agendaRange(at("2026-03-04T12:00"), 28);
const EVENTS: Event[] = [
  makeEvent({ id: "night", title: "N", start: "2026-03-03T23:00", end: "2026-03-04T01:00" }),
  makeEvent({
    id: "w1",
    title: "B",
    start: "2026-03-04T09:00",
    end: "2026-03-04T10:00",
    recurrence: { kind: "weekly", days: [3], interval: 1 },
  }),
  makeEvent({
    id: "w2",
    title: "B",
    start: "2026-03-04T09:00",
    end: "2026-03-04T10:00",
    recurrence: { kind: "weekly", days: [3], interval: 1 },
  }),
  makeEvent({
    id: "d",
    title: "D",
    start: "2026-03-05T09:00",
    end: "2026-03-05T10:00",
    recurrence: { kind: "daily", interval: 2 },
  }),
  makeEvent({ id: "allDay", title: "A", start: "2026-03-06T00:00", end: "2026-03-06T23:59", allDay: true }),
];

const daysOf = (previous: ReturnType<typeof agendaDays> | null, events: readonly Event[]) =>
  agendaDays(previous, events, eventListsRemembered(events, range.from, range.to), range.from, range.to);
const shape = (days: ReturnType<typeof agendaDays>) =>
  days.groups.map((g) => `${g.date}:${g.items.map((o) => o.key).join(",")}`);
const edit = (id: string, fields: Partial<Event>) => (events: readonly Event[]) =>
  events.map((e) => (e.id === id ? { ...e, ...fields } : e));

describe("agenda days mended after a change", () => {
  it.each<[string, (events: readonly Event[]) => Event[]]>([
    ["retitled to sort first among equal starts", edit("w2", { title: "A" })],
    ["retitled to tie with another: by place in the list", edit("w1", { title: "B" })],
    ["moved to another day and hour", edit("d", { start: "2026-03-07T08:00", end: "2026-03-07T08:30" })],
    [
      "moved before the range (its first day holds it)",
      edit("allDay", { start: "2026-03-03T20:00", end: "2026-03-04T02:00", allDay: false }),
    ],
    ["moved out of the range: its day goes", edit("allDay", { start: "2026-05-01T00:00", end: "2026-05-01T23:59" })],
    ["deleted", (events) => events.filter((e) => e.id !== "d")],
    [
      "added on a new day",
      (events) => [...events, makeEvent({ id: "new", title: "C", start: "2026-03-28T07:00", end: "2026-03-28T08:00" })],
    ],
    [
      "changed and moved to the front",
      (events) => [{ ...events[2], title: "Z" }, ...events.filter((e) => e.id !== "w2")],
    ],
    [
      "two unchanged swapped (ties follow the new places)",
      (events) => [events[0], events[2], events[1], ...events.slice(3)],
    ],
  ])("%s: the same days as built afresh", (_, change) => {
    const before = daysOf(null, EVENTS);
    const after = change(EVENTS);
    const mended = daysOf(before, after);
    expect(shape(mended)).toEqual(shape(daysOf(null, after)));
  });

  it("keeps the very groups of the days the change did not touch", () => {
    const before = daysOf(null, EVENTS);
    const changed = edit("allDay", { title: "All day" })(EVENTS);
    const mended = daysOf(before, changed);
    const kept = mended.groups.filter((g) => before.groups.includes(g)).map((g) => g.date);
    expect(mended.groups.map((g) => g.date)).toEqual(before.groups.map((g) => g.date));
    expect(kept).toEqual(before.groups.map((g) => g.date).filter((d) => d !== "2026-03-06"));
    // A change elsewhere in the store (same events, a fresh array) keeps them all.
    expect(daysOf(mended, [...changed]).groups).toBe(mended.groups);
  });

  it("finds an occurrence by key, also one begun before the range", () => {
    const days = daysOf(null, EVENTS);
    expect(findInDays(days.groups, "night:2026-03-03")?.event.id).toBe("night");
    expect(findInDays(days.groups, "d:2026-03-07")?.date).toBe("2026-03-07");
    expect(findInDays(days.groups, "d:2026-03-06")).toBeUndefined();
  });
});
