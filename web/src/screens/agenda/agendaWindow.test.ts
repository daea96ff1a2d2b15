import { describe, expect, it } from "vitest";
import { expandEvent } from "../../model/expansion";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { ShapeHeights } from "../../ui/listWindow";
import { agendaGroups, agendaRange } from "./agendaModel";
import { DAY_GAP, agendaLayout, dayMinutes, drawnAgenda, type AgendaLayout, type DayPiece } from "./agendaWindow";

requireTimeZone(TEST_ZONE);

// Ten days of twelve rows (57 px, one in three with a place: 65 px) and a day of one all-day row.
const range = agendaRange(at("2026-03-04T12:00"), 28);
const events = [
  ...Array.from({ length: 12 }, (_, i) =>
    makeEvent({
      id: `e${i}`,
      title: `E${i}`,
      start: `2026-03-04T${String(8 + i).padStart(2, "0")}:00`,
      end: `2026-03-04T${String(8 + i).padStart(2, "0")}:30`,
      location: i % 3 === 0 ? "Зал" : "",
      recurrence: { kind: "daily", interval: 1, until: "2026-03-13" },
    }),
  ),
  makeEvent({ id: "free", title: "F", start: "2026-03-20T00:00", end: "2026-03-20T23:59", allDay: true }),
];
const groups = agendaGroups(
  events,
  events.map((e) => expandEvent(e, range.from, range.to)),
  range.from,
);
const layout = agendaLayout(
  groups,
  dayMinutes(groups),
  "2026-03-04",
  new ShapeHeights({ "row:1": 57, "row:2": 65, "day:11": 124, "day:01": 98, "day:00": 78 }),
);

/** Every piece's height laid out, as the document stacks them. */
function drawnHeight(l: AgendaLayout, pieces: readonly DayPiece[]): number {
  const heights = pieces.map((p) => ("space" in p ? p.space : l.heights[p.day]));
  for (const p of pieces) {
    if ("space" in p) continue;
    const rows = p.rows.reduce(
      (sum, r) => sum + ("space" in r ? r.space : l.rowHeights[p.day].slice(r.from, r.to).reduce((a, b) => a + b, 0)),
      0,
    );
    expect(rows + 2).toBe(l.rowTops[p.day].at(-1)! + 1);
  }
  return heights.reduce((a, b) => a + b, 0) + DAY_GAP * (pieces.length - 1);
}

const drawnRows = (pieces: readonly DayPiece[]) =>
  pieces.flatMap((p) =>
    "space" in p
      ? []
      : p.rows.flatMap((r) => ("space" in r ? [] : groups[p.day].items.slice(r.from, r.to).map((o) => o.key))),
  );

describe("the agenda's drawn part", () => {
  it("lays out the days with their rows, a lone day at its label's height", () => {
    expect(groups).toHaveLength(11);
    // 8 rows of 57 and 4 of 65, in a box with a border.
    expect(layout.heights[0]).toBe(8 * 57 + 4 * 65 + 2);
    expect(layout.heights[10]).toBe(78);
    expect(layout.tops[1]).toBe(layout.heights[0] + DAY_GAP);
  });

  it.each([
    // Rows of 65, 57, 57, 65, 57 from 1 px: the fifth ends at 302.
    ["the top", 0, 300, "e0:2026-03-04", "e4:2026-03-04"],
    ["across two days", layout.tops[3] - 100, layout.tops[3] + 100, "e10:2026-03-06", "e1:2026-03-07"],
    ["the end", layout.tops[10] - 10, layout.tops[11] + 10, "free:2026-03-20", "free:2026-03-20"],
  ])("draws the rows overlapping %s and space of the whole list's height", (_, top, bottom, first, last) => {
    const pieces = drawnAgenda(layout, { top, bottom }, null);
    const keys = drawnRows(pieces);
    expect([keys[0], keys.at(-1)]).toEqual([first, last]);
    expect(drawnHeight(layout, pieces)).toBe(layout.tops[groups.length]);
  });

  it("keeps the focused row drawn far from the span, with its neighbours and space around", () => {
    const pieces = drawnAgenda(layout, { top: 0, bottom: 300 }, "e1:2026-03-09");
    // The focused row's day: rows 0–9 of 12 drawn, space for the last two.
    const near = Array.from({ length: 10 }, (_, i) => `e${i}:2026-03-09`);
    expect(drawnRows(pieces)).toEqual([...Array.from({ length: 5 }, (_, i) => `e${i}:2026-03-04`), ...near]);
    const kept = pieces.find((p) => "day" in p && groups[p.day].date === "2026-03-09");
    expect(kept && "rows" in kept ? kept.rows.map((r) => ("space" in r ? "space" : r.to - r.from)) : null).toEqual([
      10,
      "space",
    ]);
    expect(pieces.map((p) => ("space" in p ? "space" : groups[p.day].date))).toEqual([
      "2026-03-04",
      "space",
      "2026-03-09",
      "space",
    ]);
    expect(drawnHeight(layout, pieces)).toBe(layout.tops[groups.length]);
  });
});
