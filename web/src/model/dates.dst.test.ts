// Cases for a zone with daylight saving; run with TZ=Europe/Berlin.
// In 2026 Berlin's clocks go 02:00 → 03:00 on 29 March and 03:00 → 02:00 on 25 October.
import { describe, expect, it } from "vitest";
import {
  dayNumberOf,
  formatDate,
  formatDateTime,
  momentOfWall,
  parseDate,
  parseDateTime,
  shiftDate,
  steadyDayOffset,
  wallClockOf,
} from "./dates";
import { DST_TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(DST_TEST_ZONE);

const HOUR = 3_600_000;

describe("text forms across clock changes", () => {
  it("reads a wall time in the spring gap as the moment the clocks jump to", () => {
    const moment = parseDateTime("2026-03-29T02:30");
    expect(Number.isNaN(moment.getTime())).toBe(false);
    expect(formatDateTime(moment)).toBe("2026-03-29T03:30");
  });

  it("reads the short and the long day at their own midnight", () => {
    expect(parseDate("2026-03-30").getTime() - parseDate("2026-03-29").getTime()).toBe(23 * HOUR);
    expect(parseDate("2026-10-26").getTime() - parseDate("2026-10-25").getTime()).toBe(25 * HOUR);
    expect(formatDate(parseDate("2026-03-29"))).toBe("2026-03-29");
  });

  it("reads the repeated autumn hour and writes it back", () => {
    expect(formatDateTime(parseDateTime("2026-10-25T02:30"))).toBe("2026-10-25T02:30");
  });

  it("shifts dates by calendar days over both changes", () => {
    expect(shiftDate("2026-03-28", 1)).toBe("2026-03-29");
    expect(shiftDate("2026-03-29", 1)).toBe("2026-03-30");
    expect(shiftDate("2026-10-25", -1)).toBe("2026-10-24");
  });
});

describe("moments of wall clocks through the days' offsets", () => {
  it("knows which days have one offset throughout", () => {
    expect(
      ["2026-03-28", "2026-03-29", "2026-03-30", "2026-10-24", "2026-10-25", "2026-10-26"].map((d) =>
        steadyDayOffset(dayNumberOf(d)),
      ),
    ).toEqual([HOUR, null, 2 * HOUR, 2 * HOUR, null, HOUR]);
  });

  it("gives the moment the Date constructor gives, every quarter hour around both changes and in early years", () => {
    const pad = (n: number) => String(n).padStart(2, "0");
    const texts: string[] = [];
    for (const days of [
      ["2026-03", 27, 31],
      ["2026-10", 23, 27],
      ["0050-03", 26, 30],
      ["1916-04", 29, 30],
    ] as const) {
      for (let d = days[1]; d <= days[2]; d++)
        for (let m = 0; m < 1440; m += 15) texts.push(`${days[0]}-${pad(d)}T${pad(Math.floor(m / 60))}:${pad(m % 60)}`);
    }
    const differing = texts.filter((t) => momentOfWall(wallClockOf(t)) !== parseDateTime(t).getTime());
    expect(differing).toEqual([]);
  });
});
