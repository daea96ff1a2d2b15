// Cases for a zone with daylight saving; run with TZ=Europe/Berlin.
// In 2026 Berlin's clocks go 02:00 → 03:00 on 29 March and 03:00 → 02:00 on 25 October.
import { describe, expect, it } from "vitest";
import { formatDate, formatDateTime, parseDate, parseDateTime, shiftDate } from "./dates";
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
