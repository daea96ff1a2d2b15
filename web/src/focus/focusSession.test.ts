import { describe, expect, it } from "vitest";
import {
  createFocusSession,
  parseFocusSession,
  pauseFocusSession,
  phaseProgress,
  resumeFocusSession,
  type FocusSession,
} from "./focusSession";
import { clockDigits } from "./RollingClock";

const valid: FocusSession = createFocusSession("e1:2026-03-04", "Матанализ", 3_000_000, 0, {
  workMin: 25,
  breakMin: 5,
});

describe("parseFocusSession", () => {
  it.each([
    ["running", valid],
    ["paused", { ...valid, pausedLeft: 60_000 }],
    ["paused with nothing left", { ...valid, pausedLeft: 0 }],
  ])("accepts a %s session as stored", (_name, s) => {
    expect(parseFocusSession(JSON.stringify(s))).toEqual(s);
  });

  it.each([
    ["nothing stored", null],
    ["not JSON", "{phase:"],
    ["null", "null"],
    ["an array", "[1]"],
    ["a number", "5"],
    ["no phaseEnd", JSON.stringify({ ...valid, phaseEnd: undefined })],
    ["a text phaseEnd", JSON.stringify({ ...valid, phaseEnd: "1500000" })],
    ["a text phaseStart", JSON.stringify({ ...valid, phaseStart: "0" })],
    ["a null eventEnd", JSON.stringify({ ...valid, eventEnd: null })],
    ["an infinite round (stored as 1e999)", JSON.stringify(valid).replace('"round":1', '"round":1e999')],
    ["a text pausedLeft", JSON.stringify({ ...valid, pausedLeft: "60000" })],
    ["an unknown phase", JSON.stringify({ ...valid, phase: "rest" })],
    ["no title", JSON.stringify({ ...valid, eventTitle: undefined })],
  ])("%s is no session", (_name, text) => {
    expect(parseFocusSession(text)).toBeNull();
  });
});

describe("phaseProgress", () => {
  it.each([
    ["at the start", valid, 0, 1_500_000, 0],
    ["a fifth in", valid, 300_000, 1_200_000, 0.2],
    ["past the end", valid, 9_000_000, 0, 1],
    ["paused longer than the phase counts as the whole phase", { ...valid, pausedLeft: 9_000_000 }, 0, 1_500_000, 0],
    ["a zero-length phase", { ...valid, phaseEnd: 0 }, 0, 0, 1],
  ])("%s", (_name, s, now, left, progress) => {
    const p = phaseProgress(s, now);
    expect(p.left).toBe(left);
    expect(p.progress).toBeCloseTo(progress, 10);
  });
});

describe("clockDigits", () => {
  it.each([
    [0, "00", "00"],
    [-5000, "00", "00"],
    [1, "00", "01"],
    [59_001, "01", "00"],
    [100 * 60_000 + 5000, "99", "05"],
    [(99 * 60 + 59) * 1000, "99", "59"],
  ])("%d ms", (ms, minutes, seconds) => {
    expect(clockDigits(ms)).toEqual({ minutes, seconds });
  });
});

describe("the time left shown by a clock of whole seconds", () => {
  const durations = { workMin: 25, breakMin: 5 };
  const second = (ms: number) => Math.floor(ms / 1000) * 1000;
  const shown = (s: FocusSession, now: number) => {
    const { minutes, seconds } = clockDigits(phaseProgress(s, second(now)).left);
    return `${minutes}:${seconds}`;
  };

  // Start, pause and resume at any point within their seconds.
  it.each([
    [10_000_400, 10_003_250, 10_009_900],
    [10_000_000, 10_003_999, 10_009_001],
    [10_000_999, 10_003_001, 10_009_500],
  ])(
    "started at %i, paused at %i and resumed at %i, it never goes up and steps one second a tick",
    (start, pause, resume) => {
      let s = createFocusSession("e1", "Матанализ", start + 3_600_000, start, durations);
      expect(shown(s, start)).toBe("25:00");
      const atPause = shown(s, pause);
      s = pauseFocusSession(s, pause);
      expect(shown(s, pause + 5000)).toBe(atPause);
      s = resumeFocusSession(s, resume);
      expect(shown(s, resume)).toBe(atPause);
      // The ticks come on the whole seconds; each shows one second less.
      const ticks = [1, 2, 3].map((k) => shown(s, second(resume) + k * 1000));
      const left = (t: string) => Number(t.slice(0, 2)) * 60 + Number(t.slice(3));
      expect(ticks.map(left)).toEqual([1, 2, 3].map((k) => left(atPause) - k));
    },
  );
});
