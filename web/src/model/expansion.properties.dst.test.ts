// The same invariants in a zone whose clocks change twice a year.
import { describe } from "vitest";
import { propertyChecks } from "./expansionPropertyChecks";
import { DST_TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(DST_TEST_ZONE);

describe("expansion and series edits over random events, across clock changes", () => {
  propertyChecks(400);
});
