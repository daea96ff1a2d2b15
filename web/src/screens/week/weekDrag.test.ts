import { describe, expect, it } from "vitest";
import { formatDateTime } from "../../model/dates";
import { expandEvents } from "../../model/expansion";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import {
  applyDrag,
  blockGeometry,
  columnDelta,
  createMove,
  createRange,
  createStart,
  dayDeltaOf,
  doubleClickMinute,
  gridMinute,
  initialScrollTop,
  nowLineTop,
  passedThreshold,
  snapMinutes,
  visibleHours,
  type DragMode,
} from "./weekDrag";
import { shownDays } from "./weekLayout";

requireTimeZone(TEST_ZONE);

const hhmm = (minute: number) =>
  `${String(Math.floor(minute / 60)).padStart(2, "0")}:${String(minute % 60).padStart(2, "0")}`;

describe("snapping the pointer", () => {
  it.each([
    [0, 0],
    [7, 0],
    [8, 15], // exactly half a step: the later time
    [-8, 0],
    [-9, -15],
    [24, 30],
    [64, 60],
    [-96, -90],
  ])("%d px down snaps to %d minutes", (px, minutes) => {
    expect(Object.is(snapMinutes(px), -0)).toBe(false);
    expect(snapMinutes(px)).toBe(minutes);
  });

  it.each([
    [0, 0, false],
    [4, 4, false],
    [-4, 0, false],
    [5, 0, true],
    [0, -5, true],
  ])("travel %d,%d passes the 4 px threshold: %s", (dx, dy, passed) => {
    expect(passedThreshold(dx, dy)).toBe(passed);
  });

  it.each([
    [140, 140, 1],
    [69, 140, 0],
    [70, 140, 1],
    [-230, 140, -2],
    [-210, 140, -1], // halves round towards the right
    [150, 0, 2], // unmeasurable width: 100 px a column
    [150, Number.NaN, 2],
  ])("%d px across columns of %d px is %d columns", (dx, width, columns) => {
    expect(columnDelta(dx, width)).toBe(columns);
  });
});

describe("dayDeltaOf", () => {
  const monday = shownDays(at("2026-03-02"), true);
  // A week drawn from a Wednesday: with the weekend hidden Friday's right neighbour is Monday.
  const fromWednesday = shownDays(at("2026-03-04"), true);
  it.each([
    ["one column right", monday, 1, 1, 1],
    ["past the last column stops at Friday", monday, 4, 3, 0],
    ["past the first column stops at Monday", monday, 1, -5, -1],
    ["Friday to Monday across the hidden weekend", fromWednesday, 2, 1, 3],
    ["Monday back to Friday", fromWednesday, 3, -1, -3],
  ] as const)("%s", (_name, days, pressed, dDay, delta) => {
    expect(dayDeltaOf(days, pressed, dDay)).toBe(delta);
  });
});

describe("applyDrag", () => {
  const occ = (start: string, end: string) => {
    const e = makeEvent({ start, end });
    return expandEvents([e], at(start.slice(0, 10)), at("2027-01-01"))[0];
  };
  const cases: Array<
    [name: string, start: string, end: string, mode: DragMode, days: number, dMin: number, range: string]
  > = [
    [
      "the step is relative to the occurrence's time",
      "2026-03-04T10:07",
      "2026-03-04T11:07",
      "move",
      0,
      15,
      "2026-03-04T10:22/2026-03-04T11:22",
    ],
    [
      "a move across days keeps the wall clock",
      "2026-03-06T09:00",
      "2026-03-06T10:30",
      "move",
      3,
      -30,
      "2026-03-09T08:30/2026-03-09T10:00",
    ],
    [
      "a move into the next day keeps the length",
      "2026-03-04T23:00",
      "2026-03-05T01:00",
      "move",
      0,
      90,
      "2026-03-05T00:30/2026-03-05T02:30",
    ],
    [
      "resizing upwards by 90 minutes leaves 15",
      "2026-03-04T10:00",
      "2026-03-04T11:00",
      "resize",
      0,
      -90,
      "2026-03-04T10:00/2026-03-04T10:15",
    ],
    [
      "a resize ignores the column",
      "2026-03-04T10:00",
      "2026-03-04T11:00",
      "resize",
      2,
      30,
      "2026-03-04T10:00/2026-03-04T11:30",
    ],
    [
      "a resize can carry the end past midnight",
      "2026-03-04T23:00",
      "2026-03-04T23:45",
      "resize",
      0,
      60,
      "2026-03-04T23:00/2026-03-05T00:45",
    ],
    [
      "a zero-length occurrence resized by nothing gets one step",
      "2026-03-04T14:00",
      "2026-03-04T14:00",
      "resize",
      0,
      0,
      "2026-03-04T14:00/2026-03-04T14:15",
    ],
  ];
  it.each(cases)("%s", (_name, start, end, mode, days, dMin, range) => {
    const r = applyDrag(occ(start, end), mode, days, dMin);
    expect(`${formatDateTime(r.start)}/${formatDateTime(r.end)}`).toBe(range);
  });
});

describe("drag to create", () => {
  const visible = 24 * 60;
  /** Press at one grid minute, move through the others, and read the range and whether it moved. */
  function drag(press: string, ...moves: string[]): string {
    const minute = (t: string) => Number(t.slice(0, 2)) * 60 + Number(t.slice(3));
    let state = createStart(2, minute(press));
    for (const t of moves) state = createMove(state, minute(t));
    if (!state.moved) return "nothing";
    const { from, to } = createRange(state);
    return `${hhmm(from)}–${hhmm(to)}`;
  }
  it.each([
    ["down from 09:07 to 10:20", ["09:07", "10:20"], "09:00–10:30"],
    ["up from 10:20 to 09:07", ["10:20", "09:07"], "09:00–10:15"],
    ["a pointer that never leaves the pressed quarter", ["09:07", "09:14", "09:01", "09:15"], "nothing"],
    ["a press without movement", ["09:07"], "nothing"],
    ["down and back up past the pressed quarter", ["09:07", "10:20", "08:50"], "08:45–09:00"],
    ["down and back into the pressed quarter", ["09:07", "10:20", "09:10"], "09:00–09:15"],
  ])("%s gives %s", (_name, path, expected) => {
    expect(drag(path[0], ...path.slice(1))).toBe(expected);
  });

  it("keeps the state object when the end does not change", () => {
    const s = createStart(0, 540);
    expect(createMove(s, 545)).toBe(s);
  });

  it.each([
    [-20, 0],
    [64, 60],
    [64 * 30, visible],
  ])("gridMinute of %d px is %d", (px, minute) => {
    expect(gridMinute(px, visible)).toBe(minute);
  });
});

describe("doubleClickMinute", () => {
  it.each([
    ["23:50 with the day ending at 24", ((23 * 60 + 50) / 60) * 64, 0, 24, "23:30"],
    ["the top of a grid from 08:00", 0, 8, 20, "08:00"],
    ["above the top counts as the top", -10, 8, 20, "08:00"],
    ["09:40 in a grid from 08:00", (100 / 60) * 64, 8, 20, "09:30"],
    ["the last pixel of a grid ending at 20:00", 12 * 64 - 1, 8, 20, "19:30"],
  ])("%s proposes %s", (_name, px, startHour, endHour, time) => {
    expect(hhmm(doubleClickMinute(px, startHour, endHour))).toBe(time);
  });
});

describe("scroll and now line", () => {
  it.each([
    [true, "2026-03-04T10:30", 0, 8 * 64],
    [true, "2026-03-04T01:00", 0, 0],
    [false, "2026-03-04T10:30", 0, 7 * 64],
    [false, "2026-03-04T10:30", 9, 0],
    [true, "2026-03-04T15:00", 8, 5 * 64],
  ])("today shown %s at %s from hour %d scrolls to %d px", (todayShown, now, startHour, px) => {
    expect(initialScrollTop(todayShown, at(now), startHour)).toBe(px);
  });

  it.each([
    ["2026-03-04T10:30", 0, 24, 10.5 * 64],
    ["2026-03-04T08:00", 8, 20, 0],
    ["2026-03-04T20:00", 8, 20, 12 * 64],
    ["2026-03-04T07:59", 8, 20, null],
    ["2026-03-04T20:01", 8, 20, null],
  ])("at %s with hours %d–%d the line is at %s", (now, startHour, endHour, top) => {
    expect(nowLineTop(at(now), startHour, endHour)).toBe(top);
  });
});

describe("blockGeometry", () => {
  it.each([
    [600, 600, 641, 18, "tiny"],
    [600, 615, 641, 18, "tiny"],
    [600, 630, 641, 30, "short"],
    [600, 645, 641, 46, "tall"],
    [0, 60, 1, 62, "tall"],
  ])("%d–%d: top %d, height %d, %s", (start, end, top, height, size) => {
    expect(blockGeometry(start, end)).toEqual({ top, height, size });
  });
});

describe("visibleHours", () => {
  it.each([
    [8, 20, 8, 20],
    [0, 24, 0, 24],
    [20, 8, 0, 24],
    [8, 8, 0, 24],
    ["8", 20, 0, 20],
    [-1, 20, 0, 24],
    [8.5, 20, 0, 20],
    [8, null, 8, 24],
    [23, 24, 23, 24],
  ])("settings %j–%j give %d–%d", (s, e, startHour, endHour) => {
    expect(visibleHours(s, e)).toEqual({ startHour, endHour });
  });
});
