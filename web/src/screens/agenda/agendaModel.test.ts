import { enUS, ru } from "date-fns/locale";
import { describe, expect, it } from "vitest";
import { formatDateTime } from "../../model/dates";
import { expandEvent, expandEvents } from "../../model/expansion";
import type { Event } from "../../model/records";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { AGENDA_STEP_DAYS, agendaGroups, agendaRange, agendaSpanText } from "./agendaModel";

requireTimeZone(TEST_ZONE);

describe("agendaRange", () => {
  // Wednesday 4 March 2026, in the afternoon.
  const cursor = at("2026-03-04T15:40");
  it.each([
    [AGENDA_STEP_DAYS, "2026-03-04T00:00", "2026-04-01T00:00", "4 мар. – 31 мар. 2026", "4 Mar – 31 Mar 2026"],
    [2 * AGENDA_STEP_DAYS, "2026-03-04T00:00", "2026-04-29T00:00", "4 мар. – 28 апр. 2026", "4 Mar – 28 Apr 2026"],
  ])("%d days from a Wednesday run to the Tuesday before %s", (days, from, to, russian, english) => {
    const r = agendaRange(cursor, days);
    expect([formatDateTime(r.from), formatDateTime(r.to)]).toEqual([from, to]);
    expect(r.to.getDay()).toBe(3);
    expect(agendaSpanText(r, ru)).toBe(russian);
    expect(agendaSpanText(r, enUS)).toBe(english);
  });

  it("spans the year in the last day's year", () => {
    expect(agendaSpanText(agendaRange(at("2026-12-20T09:00"), 28), ru)).toBe("20 дек. – 16 янв. 2027");
  });
});

describe("agendaGroups", () => {
  const range = agendaRange(at("2026-03-04T12:00"), 28);
  const groupsOf = (events: Event[]) =>
    agendaGroups(
      events,
      events.map((e) => expandEvent(e, range.from, range.to)),
      range.from,
    );
  const groups = groupsOf([
    makeEvent({ id: "night", title: "N", start: "2026-03-03T23:00", end: "2026-03-04T01:00" }),
    makeEvent({ id: "morning", title: "M", start: "2026-03-04T09:00", end: "2026-03-04T10:00" }),
    makeEvent({
      id: "weekly",
      title: "W",
      start: "2026-03-05T18:00",
      end: "2026-03-05T19:00",
      recurrence: { kind: "weekly", days: [4], interval: 1 },
    }),
    makeEvent({ id: "allDay", title: "A", start: "2026-03-05T00:00", end: "2026-03-05T23:59", allDay: true }),
  ]);

  it("lists an occurrence from the night before under the first day", () => {
    expect(groups[0]).toMatchObject({ date: "2026-03-04" });
    expect(groups[0].items.map((o) => o.event.id)).toEqual(["night", "morning"]);
  });

  it("keeps the days ascending, each once, with the occurrences in order", () => {
    expect(groups.map((g) => `${g.date}:${g.items.map((o) => o.event.id).join(",")}`)).toEqual([
      "2026-03-04:night,morning",
      "2026-03-05:allDay,weekly",
      "2026-03-12:weekly",
      "2026-03-19:weekly",
      "2026-03-26:weekly",
    ]);
  });

  it("orders each day as the merged expansion does, ties on start by title and then by place", () => {
    const events = Array.from({ length: 40 }, (_, i) =>
      makeEvent({
        id: `e${i}`,
        title: ["b", "A", "a", "B", "c"][i % 5],
        start: `2026-03-${String(4 + (i % 3)).padStart(2, "0")}T${i % 4 === 0 ? "08" : "09"}:00`,
        end: `2026-03-${String(4 + (i % 3)).padStart(2, "0")}T10:00`,
        recurrence: i % 2 === 0 ? { kind: "daily", interval: 2 } : { kind: "none" },
      }),
    );
    const merged = expandEvents(events, range.from, range.to).map((o) => o.key);
    expect(groupsOf(events).flatMap((g) => g.items.map((o) => o.key))).toEqual(merged);
  });

  it("gives nothing for no occurrences", () => {
    expect(groupsOf([])).toEqual([]);
  });
});
