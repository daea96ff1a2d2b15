import { beforeAll, describe, expect, it } from "vitest";
import type { EventDraft, Schedule } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import {
  applyTemplateToForm,
  eventToForm,
  formDurationMin,
  formToEvent,
  patchForm,
  templateFromForm,
  validationKey,
  type EditorForm,
} from "./editorForm";

beforeAll(() => requireTimeZone(TEST_ZONE));

const schedules: Schedule[] = [
  { id: "s1", name: "Study", color: "#E5484D", icon: "", visible: true, position: 0, createdAt: "" },
];

function draftOf(fields: Partial<EventDraft> = {}): EventDraft {
  const {
    id: _i,
    createdAt: _c,
    updatedAt: _u,
    ...rest
  } = makeEvent({ start: "2026-03-04T10:00", end: "2026-03-04T11:00", ...fields });
  return rest;
}

const base = draftOf();
const form = (patch: Partial<EditorForm> = {}): EditorForm => ({ ...eventToForm(base, schedules), ...patch });
const saved = (patch: Partial<EditorForm>, draft: EventDraft = base) =>
  formToEvent({ ...eventToForm(draft, schedules), ...patch }, draft);

describe("eventToForm", () => {
  it("reads day, times, rule and reminder; a one-off event preselects its weekday", () => {
    expect(eventToForm(draftOf({ remindMin: 0 }), schedules)).toMatchObject({
      date: "2026-03-04",
      startTime: "10:00",
      endTime: "11:00",
      repeat: "none",
      days: [3],
      interval: 1,
      until: "",
      remind: 0,
      spanDays: 0,
    });
    const weekly = eventToForm(
      draftOf({ recurrence: { kind: "weekly", days: [5, 1], interval: 2, until: "2026-05-01" } }),
      schedules,
    );
    expect(weekly).toMatchObject({ repeat: "weekly", days: [5, 1], interval: 2, until: "2026-05-01", remind: -1 });
  });

  it("falls back to the first schedule and copes with ill-typed stored values", () => {
    const odd = {
      ...draftOf({ scheduleId: "" }),
      tags: [1, "a"],
      recurrence: { kind: "daily", interval: "x" },
      remindMin: "5",
    } as unknown as EventDraft;
    expect(eventToForm(odd, schedules)).toMatchObject({
      scheduleId: "s1",
      tags: ["a"],
      repeat: "daily",
      interval: 1,
      remind: -1,
    });
  });
});

describe("formToEvent", () => {
  it.each([
    [
      "the end equal to the start gives 24 hours",
      { startTime: "10:00", endTime: "10:00" },
      "2026-03-04T10:00",
      "2026-03-05T10:00",
    ],
    [
      "an end before the start moves to the next day",
      { startTime: "22:30", endTime: "00:15" },
      "2026-03-04T22:30",
      "2026-03-05T00:15",
    ],
    [
      "an all-day form saves 00:00 to 23:59",
      { allDay: true, startTime: "10:00", endTime: "09:00" },
      "2026-03-04T00:00",
      "2026-03-04T23:59",
    ],
    ["a new date keeps the times", { date: "2026-03-10" }, "2026-03-10T10:00", "2026-03-10T11:00"],
  ])("%s", (_name, patch, start, end) => {
    expect(saved(patch)).toMatchObject({ start, end });
  });

  it("keeps the span of an event over several days until a time or all day changes", () => {
    const long = draftOf({ start: "2026-03-04T10:00", end: "2026-03-06T12:00" });
    const edited = (patch: Partial<EditorForm>) => formToEvent(patchForm(eventToForm(long, schedules), patch), long);
    expect(edited({ title: "Renamed", date: "2026-03-05" })).toMatchObject({
      start: "2026-03-05T10:00",
      end: "2026-03-07T12:00",
    });
    expect(edited({ endTime: "12:00" })).toMatchObject({ end: "2026-03-06T12:00" });
    expect(edited({ endTime: "09:00", date: "2026-03-05" })).toMatchObject({
      start: "2026-03-05T10:00",
      end: "2026-03-06T09:00",
    });
    expect(edited({ startTime: "11:00" })).toMatchObject({ start: "2026-03-04T11:00", end: "2026-03-04T12:00" });
    expect(edited({ allDay: true })).toMatchObject({ start: "2026-03-04T00:00", end: "2026-03-04T23:59" });
    const allDay = draftOf({ start: "2026-03-04T00:00", end: "2026-03-05T23:59", allDay: true });
    expect(saved({}, allDay)).toMatchObject({ start: "2026-03-04T00:00", end: "2026-03-05T23:59" });
  });

  it.each([
    [
      "weekly with every day off saves the start's weekday",
      { repeat: "weekly" as const, days: [] },
      { kind: "weekly", days: [3], interval: 1 },
    ],
    ["an interval of 0 becomes 1", { repeat: "daily" as const, interval: 0 }, { kind: "daily", interval: 1 }],
    [
      "an interval that is no number becomes 1",
      { repeat: "daily" as const, interval: Number.NaN },
      { kind: "daily", interval: 1 },
    ],
    [
      "an until date is kept",
      { repeat: "daily" as const, interval: 3, until: "2026-04-01" },
      { kind: "daily", interval: 3, until: "2026-04-01" },
    ],
    [
      "none is exactly the kind",
      { repeat: "none" as const, days: [1, 2], interval: 4, until: "2026-04-01" },
      { kind: "none" },
    ],
  ])("%s", (_name, patch, recurrence) => {
    expect(saved(patch).recurrence).toStrictEqual(recurrence);
  });

  it("leaves out until when it is cleared, trims texts, maps the reminder and keeps the marks", () => {
    const marked = draftOf({
      done: ["2026-03-04"],
      exceptions: ["2026-03-11"],
      summaries: { "2026-03-04": "x" },
      sourceKey: "k",
    });
    const out = saved(
      {
        repeat: "weekly",
        until: "",
        title: "  Talk ",
        location: " Room ",
        url: " https://a.test ",
        note: " n ",
        remind: -1,
      },
      marked,
    );
    expect(out.recurrence).not.toHaveProperty("until");
    expect(out).toMatchObject({
      title: "Talk",
      location: "Room",
      url: "https://a.test",
      note: " n ",
      remindMin: null,
      done: ["2026-03-04"],
      exceptions: ["2026-03-11"],
      sourceKey: "k",
    });
    expect(saved({ remind: 0 }).remindMin).toBe(0);
  });

  it("round-trips every draft unchanged through the form, so opening alone is no change", () => {
    for (const d of [
      base,
      draftOf({ recurrence: { kind: "weekly", days: [3], interval: 1 } }),
      draftOf({ allDay: true, start: "2026-03-04T00:00", end: "2026-03-04T23:59" }),
    ]) {
      expect(formToEvent(eventToForm(d, schedules), d)).toEqual(d);
    }
  });

  it("never writes a date or time that names none", () => {
    expect(saved({ date: "2026-02-30" })).toMatchObject({ start: base.start, end: base.end });
  });
});

describe("duration, templates and validation", () => {
  it.each([
    [{ startTime: "22:30", endTime: "00:15" }, 105],
    [{ startTime: "10:00", endTime: "10:00" }, 1440],
    [{ startTime: "09:00", endTime: "10:30" }, 90],
    [{ allDay: true }, null],
    [{ endTime: "25:00" }, null],
  ])("%j lasts %s minutes", (patch, minutes) => {
    expect(formDurationMin(form(patch))).toBe(minutes);
  });

  it("takes a template's fields and wraps its end past midnight", () => {
    const t = {
      id: "t",
      name: "Late",
      title: "Late",
      durationMin: 90,
      scheduleId: null,
      location: "L",
      url: "u",
      tags: ["x"],
      note: "n",
      remindMin: null,
    };
    const applied = applyTemplateToForm(form({ startTime: "23:30", remind: 15, repeat: "daily" }), t);
    expect(applied).toMatchObject({
      title: "Late",
      scheduleId: "s1",
      endTime: "01:00",
      remind: -1,
      repeat: "daily",
      date: "2026-03-04",
      location: "L",
    });
    expect(formToEvent(applied, base)).toMatchObject({ start: "2026-03-04T23:30", end: "2026-03-05T01:00" });
  });

  it("saves a form as a template, replacing one of the same name; all day stores 60 minutes", () => {
    const existing = [
      {
        id: "t1",
        name: "Yoga",
        title: "Yoga",
        durationMin: 30,
        scheduleId: null,
        location: "",
        url: "",
        tags: [],
        note: "",
        remindMin: null,
      },
    ];
    expect(
      templateFromForm(form({ title: " Yoga ", startTime: "08:00", endTime: "09:15" }), base, existing),
    ).toMatchObject({ id: "t1", name: "Yoga", durationMin: 75 });
    const fresh = templateFromForm(form({ title: "Run", allDay: true, scheduleId: "" }), base, existing);
    expect(fresh).toMatchObject({ name: "Run", durationMin: 60, scheduleId: null });
    expect(fresh).not.toHaveProperty("id");
  });

  it.each([
    [0, "", "needSchedule"],
    [0, "Title", "needSchedule"],
    [1, "   ", "needTitle"],
    [1, "Title", null],
  ])("with %d schedules and the title %j the message is %s", (count, title, key) => {
    expect(validationKey(form({ title }), count)).toBe(key);
  });

  it.each([
    [{ endTime: "24:00" }, "badTimes"],
    [{ date: "2026-02-30" }, "badTimes"],
    [{ startTime: "", allDay: true }, null],
    [{ title: "", endTime: "24:00" }, "needTitle"],
  ])("%j gives the message %s", (patch, key) => {
    expect(validationKey(form({ title: "Title", ...patch }), 1)).toBe(key);
  });
});
