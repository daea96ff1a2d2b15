import { describe, expect, it } from "vitest";
import { focusStripState, type FocusSessionView } from "./focusLink";

const T0 = 1_772_600_000_000;
const session = (fields: Partial<FocusSessionView> = {}): FocusSessionView => ({
  eventKey: "e1:2026-03-04",
  phase: "work",
  phaseStart: T0,
  phaseEnd: T0 + 25 * 60_000,
  pausedLeft: null,
  round: 1,
  ...fields,
});

describe("focusStripState", () => {
  it.each([
    ["at the phase's start", session(), T0, 0, "25:00", false],
    ["a fifth in", session(), T0 + 5 * 60_000, 0.2, "20:00", false],
    ["seconds left round up", session(), T0 + 5 * 60_000 + 500, 0.2 + 500 / (25 * 60_000), "20:00", false],
    ["past its end", session(), T0 + 30 * 60_000, 1, "00:00", false],
    [
      "paused keeps its time left",
      session({ pausedLeft: 61_000 }),
      T0 + 24 * 60_000,
      1 - 61_000 / (25 * 60_000),
      "01:01",
      true,
    ],
    [
      "a paused time longer than the phase counts as the phase",
      session({ pausedLeft: 99 * 60_000 }),
      T0,
      0,
      "25:00",
      true,
    ],
    ["a zero-length phase has a length of 1 ms", session({ phaseEnd: T0 }), T0, 1, "00:00", false],
  ])("%s", (_name, s, now, progress, clock, paused) => {
    const state = focusStripState(s, now);
    expect(state.progress).toBeCloseTo(progress, 10);
    expect(state.clock).toBe(clock);
    expect(state.paused).toBe(paused);
  });
});
