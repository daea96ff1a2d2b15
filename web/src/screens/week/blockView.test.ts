import { describe, expect, it } from "vitest";
import { expandEvents } from "../../model/expansion";
import { at, makeEvent } from "../../model/testEvents";
import { blockView } from "./blockView";

/** The block of a 10:00 event lasting `minutes`, in a column wide enough for its time. */
function partsOf(minutes: number, fields: Parameters<typeof makeEvent>[0] = {}) {
  const end = new Date(at("2026-03-04T10:00").getTime() + minutes * 60_000);
  const event = makeEvent({
    title: "Семинар по математическому анализу",
    start: "2026-03-04T10:00",
    end: `2026-03-04T${String(end.getHours()).padStart(2, "0")}:${String(end.getMinutes()).padStart(2, "0")}`,
    ...fields,
  });
  const [occ] = expandEvents([event], at("2026-03-04"), at("2026-03-05"));
  return blockView({
    seg: { occ, day: 0, startMin: 600, endMin: 600 + minutes },
    slot: { col: 0, span: 1, cols: 1 },
    columnWidth: 160,
    color: "#8E4EC6",
    tagColor: undefined,
    timeFormat: "HH:mm",
    selected: false,
    ended: false,
    drag: null,
  }).parts;
}

describe("a week block's title lines", () => {
  // A second line is drawn only where it fits whole beside the time (and the place).
  it.each<[number, { location?: string }, 1 | 2]>([
    [45, {}, 1],
    [50, {}, 1],
    [60, {}, 2],
    [90, {}, 2],
    [75, { location: "Ауд. 301" }, 2],
  ])("%i minutes with %j: %i", (minutes, fields, lines) => {
    const parts = partsOf(minutes, fields);
    expect(parts?.range).not.toBeNull();
    expect(parts?.location).toBe(fields.location ?? null);
    expect(parts?.titleLines).toBe(lines);
  });
});
