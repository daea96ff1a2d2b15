// Invariants of expansion and series edits over random rules and ranges.
import { describe } from "vitest";
import { propertyChecks } from "./expansionPropertyChecks";
import { TEST_ZONE, requireTimeZone } from "./testZone";

requireTimeZone(TEST_ZONE);

describe("expansion and series edits over random events", () => {
  propertyChecks(400);
});
