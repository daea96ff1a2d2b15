// Free slots across Berlin's clock changes; run with TZ=Europe/Berlin.
// In 2026 the clocks go 02:00 → 03:00 on 29 March and 03:00 → 02:00 on 25 October.
import { describe, expect, it } from "vitest";
import { formatDateTime } from "./dates";
import { findFreeSlots } from "./freeSlots";
import { at, makeEvent } from "./testEvents";
import { DST_TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(DST_TEST_ZONE);

describe("working hours over a clock change", () => {
  it.each([
    // 02:30 does not exist on 29 March: the night ends at 03:30, and 03:30 to 06:00 is 150 real minutes.
    ["spring", "2026-03-28T00:00", ["2026-03-28T02:30", "2026-03-29T03:30", "2026-03-30T02:30"], [210, 150, 210]],
    // On 25 October 02:30 (summer time) to 06:00 holds the repeated hour: 270 real minutes.
    ["autumn", "2026-10-24T00:00", ["2026-10-24T02:30", "2026-10-25T02:30", "2026-10-26T02:30"], [210, 270, 210]],
  ])("the %s change: the local working hours hold, gaps are real minutes", (_, from, starts, gaps) => {
    const night = makeEvent({
      start: "2026-03-01T00:00",
      end: "2026-03-01T02:30",
      recurrence: { kind: "daily", interval: 1 },
    });
    const slots = findFreeSlots([night], {
      from: at(from),
      now: at("2026-03-01T00:00"),
      days: 3,
      durationMin: 60,
      dayStartMin: 60,
      dayEndMin: 6 * 60,
      skipWeekends: false,
    });
    expect(slots.map((s) => formatDateTime(s.start))).toEqual(starts);
    expect(slots.map((s) => s.gapMinutes)).toEqual(gaps);
  });
});
