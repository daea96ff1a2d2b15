// Calendars of other programs read in a zone with daylight-saving time (see fixtures/README.md).
import { readFileSync } from "node:fs";
import { beforeAll, describe, expect, it } from "vitest";
import { DST_TEST_ZONE, requireTimeZone } from "../model/testZone";
import { parseIcsFile } from "./icsRead";
import { decodeText } from "./textBytes";

beforeAll(() => requireTimeZone(DST_TEST_ZONE));

describe("Windows zones defined in the file, read in Berlin", () => {
  it("keeps Berlin's own winter and summer times and moves New York's by the weeks their clocks differ", async () => {
    const text = decodeText(readFileSync(new URL("./fixtures/outlook_windows_zones.ics", import.meta.url)));
    const { drafts } = await parseIcsFile(text, "");
    expect(drafts.map((d) => [d.title, d.start, d.end, d.exceptions])).toEqual([
      ["Quartalsplanung", "2026-01-15T10:00", "2026-01-15T11:00", []],
      ["Sommerfest Planung", "2026-07-15T10:00", "2026-07-15T11:30", []],
      ["Jour fixe", "2026-03-02T09:00", "2026-03-02T09:30", ["2026-03-16"]],
      // New York is on summer time from 8 March, Berlin only from 29 March: 20:00 there is 01:00 here, the next day.
      ["Call New York", "2026-03-21T01:00", "2026-03-21T01:30", ["2026-03-28"]],
    ]);
    expect(drafts.slice(2).map((d) => d.recurrence)).toEqual([
      { kind: "weekly", days: [1], interval: 1, until: "2026-04-27" },
      { kind: "weekly", days: [6], interval: 1, until: "2026-04-04" },
    ]);
  });
});
