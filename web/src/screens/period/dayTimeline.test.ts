import { describe, expect, it } from "vitest";
import { expandEvents } from "../../model/expansion";
import { formatTime } from "../../model/dates";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { findBreaks, formatCountdown } from "./dayTimeline";

requireTimeZone(TEST_ZONE);

/** The day's occurrences of one-off events given as "HH:mm-HH:mm" (all-day when prefixed with "*"). */
function day(...spans: string[]) {
  const events = spans.map((span, i) => {
    const allDay = span.startsWith("*");
    const [s, e] = span.replace("*", "").split("-");
    return makeEvent({ id: `e${i}`, title: `T${i}`, start: `2026-03-02T${s}`, end: `2026-03-02T${e}`, allDay });
  });
  return expandEvents(events, at("2026-03-02"), at("2026-03-03"));
}

const shown = (gaps: ReturnType<typeof findBreaks>) =>
  gaps.map((g) => `${formatTime(g.start, "24")}-${formatTime(g.end, "24")} ${g.minutes} ${g.beforeKey}`);

describe("findBreaks", () => {
  const cases: Array<[name: string, spans: string[], shortest: number | undefined, breaks: string[]]> = [
    ["a gap of 3 minutes is too short", ["09:00-10:00", "09:30-11:00", "11:03-12:00"], undefined, []],
    [
      "a gap of 5 minutes is a break",
      ["09:00-10:00", "09:30-11:00", "11:05-12:00"],
      undefined,
      ["11:00-11:05 5 e2:2026-03-02"],
    ],
    ["4 minutes is none", ["09:00-10:00", "10:04-11:00"], undefined, []],
    [
      "measured from the later end of a nested pair",
      ["09:00-12:00", "10:00-10:30", "12:30-13:00"],
      undefined,
      ["12:00-12:30 30 e2:2026-03-02"],
    ],
    ["touching occurrences leave none", ["09:00-10:00", "10:00-11:00"], undefined, []],
    [
      "all-day occurrences are ignored",
      ["*00:00-23:59", "09:00-10:00", "11:00-12:00"],
      undefined,
      ["10:00-11:00 60 e2:2026-03-02"],
    ],
    ["input order does not matter", ["14:00-15:00", "09:00-10:00"], undefined, ["10:00-14:00 240 e0:2026-03-02"]],
    ["a custom shortest break", ["09:00-10:00", "10:10-11:00", "11:30-12:00"], 15, ["11:00-11:30 30 e2:2026-03-02"]],
    [
      "a zero-length occurrence ends where it starts",
      ["09:00-09:00", "09:30-10:00"],
      undefined,
      ["09:00-09:30 30 e1:2026-03-02"],
    ],
    ["nothing before the first occurrence", ["09:00-10:00"], undefined, []],
  ];
  it.each(cases)("%s", (_name, spans, shortest, breaks) => {
    expect(shown(findBreaks(day(...spans), shortest))).toEqual(breaks);
  });

  it("rounds the gap to whole minutes", () => {
    const [a] = day("09:00-10:00");
    const b = {
      ...a,
      key: "b",
      start: new Date(a.end.getTime() + 4.6 * 60_000),
      end: new Date(a.end.getTime() + 3_600_000),
    };
    expect(findBreaks([a, b]).map((g) => g.minutes)).toEqual([5]);
  });
});

describe("formatCountdown", () => {
  it.each([
    [-5, "00:00"],
    [0, "00:00"],
    [59, "00:59"],
    [299, "04:59"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [3909, "1:05:09"],
    [4500, "1:15:00"],
    [4490, "1:14:50"],
    [36_000 * 3 + 1, "30:00:01"],
    [59.9, "00:59"],
    [Number.NaN, "00:00"],
  ])("%d seconds → %s", (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });
});
