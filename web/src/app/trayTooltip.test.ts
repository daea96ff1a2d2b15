import { describe, expect, it } from "vitest";
import { ruText } from "../i18n/ru";
import { at, makeEvent } from "../model/testEvents";
import type { Event } from "../model/records";
import { composeTrayTooltip, cutUtf16, scanTooltipDay } from "./trayTooltip";

const lecture = makeEvent({ id: "a", title: "Лекция", start: "2026-03-02T10:00", end: "2026-03-02T14:00" });
const seminar = makeEvent({ id: "b", title: "Семинар", start: "2026-03-02T14:00", end: "2026-03-02T15:30" });
const tomorrow = makeEvent({ id: "c", title: "Зал", start: "2026-03-03T09:15", end: "2026-03-03T10:00" });
const allDay = makeEvent({
  id: "d",
  title: "Весь день",
  start: "2026-03-02T00:00",
  end: "2026-03-03T00:00",
  allDay: true,
});

function tooltip(events: readonly Event[], now: string, focusLine: string | null = null, timeFormat = "24"): string {
  return composeTrayTooltip({ events, now: at(now), timeFormat, focusLine, text: ruText });
}

describe("composeTrayTooltip", () => {
  it.each([
    ["no events: name and free", [], "2026-03-02T12:00", null, "Trelvik\nСейчас свободно"],
    [
      "current and next",
      [lecture, seminar],
      "2026-03-02T11:00",
      null,
      "Trelvik\nСейчас: Лекция до 14:00\nДалее: Семинар в 14:00",
    ],
    [
      "an end at 14:00 is no longer current",
      [lecture, seminar, tomorrow],
      "2026-03-02T14:00",
      null,
      "Trelvik\nСейчас: Семинар до 15:30\nДалее: Зал в 09:15",
    ],
    [
      "only tomorrow: free, then its time without a date",
      [tomorrow],
      "2026-03-02T20:00",
      null,
      "Trelvik\nСейчас свободно\nДалее: Зал в 09:15",
    ],
    ["all-day occurrences are left out", [allDay], "2026-03-02T12:00", null, "Trelvik\nСейчас свободно"],
    [
      "the focus line replaces the current one",
      [lecture, seminar],
      "2026-03-02T11:00",
      "Фокус · ещё 18 мин · Лекция",
      "Trelvik\nФокус · ещё 18 мин · Лекция\nДалее: Семинар в 14:00",
    ],
    [
      "a daily series begun weeks ago is current",
      [
        makeEvent({
          title: "Зарядка",
          start: "2026-02-01T10:30",
          end: "2026-02-01T11:30",
          recurrence: { kind: "daily", interval: 1 },
        }),
      ],
      "2026-03-02T11:00",
      null,
      "Trelvik\nСейчас: Зарядка до 11:30\nДалее: Зарядка в 10:30",
    ],
    [
      "a series that ended yesterday is gone",
      [
        makeEvent({
          start: "2026-02-01T10:30",
          end: "2026-02-01T11:30",
          recurrence: { kind: "daily", interval: 1, until: "2026-03-01" },
        }),
      ],
      "2026-03-02T11:00",
      null,
      "Trelvik\nСейчас свободно",
    ],
    [
      "the day after tomorrow is not looked at",
      [makeEvent({ start: "2026-03-04T09:00", end: "2026-03-04T10:00" })],
      "2026-03-02T23:00",
      null,
      "Trelvik\nСейчас свободно",
    ],
  ])("%s", (_name, events, now, focus, expected) => {
    expect(tooltip(events, now, focus)).toBe(expected);
  });

  it("prints times in the 12-hour format when set", () => {
    expect(tooltip([lecture, seminar], "2026-03-02T11:00", null, "12")).toBe(
      "Trelvik\nСейчас: Лекция до 2:00 PM\nДалее: Семинар в 2:00 PM",
    );
  });

  it("cuts a long title at 127 UTF-16 units", () => {
    const long = makeEvent({ title: "x".repeat(300), start: "2026-03-02T10:00", end: "2026-03-02T12:00" });
    const text = tooltip([long], "2026-03-02T11:00");
    expect(text).toHaveLength(127);
    expect(text.startsWith("Trelvik\nСейчас: xxx")).toBe(true);
  });

  it("never ends with half of an emoji", () => {
    // "Trelvik\nСейчас: " is 16 units; the second emoji's halves fall on units 127 and 128.
    const title = "y".repeat(108) + "😀".repeat(5);
    const ev = makeEvent({ title, start: "2026-03-02T10:00", end: "2026-03-02T12:00" });
    const text = tooltip([ev], "2026-03-02T11:00");
    expect(text.length).toBe(126);
    expect(text.endsWith("😀")).toBe(true);
    expect(/[\ud800-\udbff]$/.test(text)).toBe(false);
  });
});

describe("scanTooltipDay's until: the first moment the text can change", () => {
  const daily = makeEvent({
    id: "e",
    title: "Зарядка",
    start: "2026-02-01T10:30",
    end: "2026-02-01T11:30",
    recurrence: { kind: "daily", interval: 1 },
  });
  it.each([
    ["during one, before the next: the current one's end", [lecture, seminar], "2026-03-02T11:00", "2026-03-02T14:00"],
    [
      "at an end that is also a start: the new current one's end",
      [lecture, seminar, tomorrow],
      "2026-03-02T14:00",
      "2026-03-02T15:30",
    ],
    ["before anything: the first start", [seminar, lecture], "2026-03-02T08:00", "2026-03-02T10:00"],
    ["only tomorrow's left: midnight, when the two days move on", [tomorrow], "2026-03-02T20:00", "2026-03-03T00:00"],
    ["nothing: midnight", [allDay], "2026-03-02T12:00", "2026-03-03T00:00"],
    ["a daily series: its end today", [daily], "2026-03-02T11:00", "2026-03-02T11:30"],
  ])("%s", (_name, events, now, until) => {
    expect(scanTooltipDay(events, at(now)).until).toBe(at(until).getTime());
  });
});

describe("cutUtf16", () => {
  it.each([
    ["short text unchanged", "abc", 5, "abc"],
    ["exact length unchanged", "abcde", 5, "abcde"],
    ["plain cut", "abcdef", 5, "abcde"],
    ["cut between halves drops the high half", "abcd😀", 5, "abcd"],
    ["cut after a whole pair keeps it", "abc😀d", 5, "abc😀"],
  ])("%s", (_name, text, max, expected) => {
    expect(cutUtf16(text, max)).toBe(expected);
  });
});
