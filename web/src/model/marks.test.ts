import { describe, expect, it } from "vitest";
import { addException, occurrenceDateOf, shiftMarks, withDone, withSummary } from "./marks";
import { makeEvent } from "./testEvents";

describe("occurrenceDateOf", () => {
  it("takes the given date, else the date of the event's start", () => {
    const event = makeEvent({ start: "2026-03-02T10:00" });
    expect(occurrenceDateOf(event, "2026-03-09")).toBe("2026-03-09");
    expect(occurrenceDateOf(event)).toBe("2026-03-02");
    expect(occurrenceDateOf(event, null)).toBe("2026-03-02");
  });
});

describe("withDone", () => {
  const event = makeEvent({ done: ["2026-03-02", "2026-03-09"] });

  it("returns the very record when nothing changes", () => {
    expect(withDone(event, "2026-03-02", true)).toBe(event);
    expect(withDone(event, "2026-03-04", false)).toBe(event);
  });

  it("adds in text order and removes", () => {
    expect(withDone(event, "2026-03-04", true).done).toEqual(["2026-03-02", "2026-03-04", "2026-03-09"]);
    expect(withDone(event, "2026-03-02", false).done).toEqual(["2026-03-09"]);
    expect(event.done).toEqual(["2026-03-02", "2026-03-09"]);
  });
});

describe("withSummary", () => {
  const event = makeEvent({ summaries: { "2026-03-02": "read ch. 1", "2026-03-09": "quiz" } });

  it.each([
    ["2026-03-04", "  notes  ", { "2026-03-02": "read ch. 1", "2026-03-09": "quiz", "2026-03-04": "  notes  " }],
    ["2026-03-02", "read ch. 2", { "2026-03-02": "read ch. 2", "2026-03-09": "quiz" }],
    ["2026-03-02", " \n\t", { "2026-03-09": "quiz" }],
    ["2026-03-09", "", { "2026-03-02": "read ch. 1" }],
  ])("on %s with %j", (date, text, summaries) => {
    const next = withSummary(event, date, text);
    expect(next.summaries).toEqual(summaries);
    expect(next).not.toBe(event);
  });

  it("returns the very record when nothing changes", () => {
    expect(withSummary(event, "2026-03-02", "read ch. 1")).toBe(event);
    expect(withSummary(event, "2026-03-04", "   ")).toBe(event);
  });

  it("cannot reach the object's prototype through a key", () => {
    const next = withSummary(event, "__proto__", "x");
    expect(Object.getPrototypeOf(next.summaries)).toBe(Object.prototype);
    expect(Object.hasOwn(next.summaries, "__proto__")).toBe(true);
  });
});

describe("addException", () => {
  it("adds in text order, once", () => {
    const event = makeEvent({ exceptions: ["2026-03-09"] });
    expect(addException(event, "2026-03-02").exceptions).toEqual(["2026-03-02", "2026-03-09"]);
    expect(addException(event, "2026-03-09")).toBe(event);
  });
});

describe("shiftMarks", () => {
  const event = makeEvent({
    exceptions: ["2026-03-30", "2026-03-02"],
    done: ["2026-02-27"],
    summaries: { "2026-03-01": "a", "2026-02-28": "b" },
  });

  it("moves every date and key, keeping order and texts", () => {
    const moved = shiftMarks(event, 2);
    expect(moved.exceptions).toEqual(["2026-04-01", "2026-03-04"]);
    expect(moved.done).toEqual(["2026-03-01"]);
    expect(Object.entries(moved.summaries)).toEqual([
      ["2026-03-03", "a"],
      ["2026-03-02", "b"],
    ]);
  });

  it("returns the very record for no shift", () => {
    expect(shiftMarks(event, 0)).toBe(event);
  });

  it("carries a mark it cannot read unchanged", () => {
    expect(shiftMarks(makeEvent({ done: ["2026-03-02", "oops"] }), -1).done).toEqual(["2026-03-01", "oops"]);
  });
});
