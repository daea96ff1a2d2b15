import { describe, expect, it } from "vitest";
import { eventDraft, type EventDraft } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { classifyImport, importChanged, mergeImported } from "./classify";
import { parseDelimited } from "./delimited";
import { parseIcs } from "./icsRead";
import { buildIcs } from "./icsWrite";
import { guessColumnRoles, parseTableRows } from "./tableParse";

const draft = (fields: Partial<EventDraft> = {}): EventDraft =>
  eventDraft({ scheduleId: "", title: "Лекция", start: "2026-10-27T09:00", end: "2026-10-27T10:30", ...fields });

/** What an import stores: the fresh drafts as events of the schedule. */
function stored(drafts: readonly EventDraft[], scheduleId = "s1") {
  return drafts.map((d, i) => makeEvent({ ...d, id: `e${i}`, scheduleId }));
}

const TABLE =
  "Дата\tНачало\tКонец\tТема\tМесто\n27.10.2026\t09:00\t10:30\tЛекция\tАуд. 214\n28.10.2026\t11:00\t12:00\tСеминар\t";

function tableDrafts(text: string) {
  const table = parseDelimited(text);
  return parseTableRows(table, guessColumnRoles(table, true), {
    hasHeader: true,
    scheduleId: "",
    defaultDurationMin: 60,
  }).drafts;
}

describe("classifyImport", () => {
  it("finds every event of our own export again, a series written from its first occurrence too", () => {
    const events = [
      // Stored from a Monday, held on Fridays: the file starts it on the Friday.
      makeEvent({
        id: "m",
        title: "1:1 с наставником",
        start: "2026-10-26T16:00",
        end: "2026-10-26T16:45",
        recurrence: { kind: "weekly", days: [5], interval: 1 },
      }),
      makeEvent({ id: "o", title: "Лекция", start: "2026-10-27T09:00", end: "2026-10-27T10:30" }),
    ];
    const { drafts } = parseIcs(buildIcs(events, []), "");
    expect(drafts[0].start).toBe("2026-10-30T16:00");
    const again = classifyImport(drafts, events, "s1");
    expect([again.fresh, again.updates, again.duplicates.length]).toEqual([[], [], 2]);
  });

  it("adds nothing on a second import of the same table", () => {
    const first = classifyImport(tableDrafts(TABLE), [], "s1");
    expect(first.fresh.map((d) => d.title)).toEqual(["Лекция", "Семинар"]);
    expect(first.fresh[0].sourceKey).toBe("c:лекция|2026-10-27T09:00|2026-10-27T10:30|ауд. 214");
    const second = classifyImport(tableDrafts(TABLE), stored(first.fresh), "s1");
    expect(second).toEqual({ fresh: [], duplicates: tableDrafts(TABLE), updates: [] });
  });

  it("finds an event edited by hand by title and date in the target, as an update back to the table", () => {
    const events = stored(classifyImport(tableDrafts(TABLE), [], "s1").fresh);
    const edited = [{ ...events[0], start: "2026-10-27T13:00", end: "2026-10-27T14:00" }, events[1]];
    const result = classifyImport(tableDrafts(TABLE), edited, "s1");
    expect(result.fresh).toEqual([]);
    expect(result.updates).toHaveLength(1);
    expect(result.updates[0].before).toBe(edited[0]);
    expect(result.updates[0].after).toMatchObject({ id: "e0", start: "2026-10-27T09:00", end: "2026-10-27T10:30" });
    // Another target schedule has no candidates: the row is fresh there.
    expect(classifyImport(tableDrafts(TABLE), edited, "s2").fresh).toHaveLength(1);
  });

  it("keeps the second of two equal drafts in one import as a duplicate", () => {
    const result = classifyImport([draft(), draft({ title: "  ЛЕКЦИЯ " })], [], null);
    expect(result.fresh).toHaveLength(1);
    expect(result.duplicates).toHaveLength(1);
  });

  it("matches by source key: unchanged is a duplicate, changed an update keeping the stored key", () => {
    const event = makeEvent({ ...draft({ sourceKey: "ics:abc", note: "old" }), id: "x", scheduleId: "other" });
    const same = classifyImport([draft({ sourceKey: "ics:abc", note: "" })], [event], "s1");
    expect(same.duplicates).toHaveLength(1);
    const moved = classifyImport([draft({ sourceKey: "ics:abc", location: "Зал" })], [event], "s1");
    expect(moved.updates.map((u) => [u.before.id, u.after.location, u.after.sourceKey, u.after.scheduleId])).toEqual([
      ["x", "Зал", "ics:abc", "other"],
    ]);
  });

  it("picks the nearest candidate in time, skips all-day drafts and events reserved for another draft", () => {
    const a = makeEvent({
      id: "a",
      scheduleId: "s1",
      title: "Лекция",
      start: "2026-10-27T08:00",
      end: "2026-10-27T09:00",
    });
    const b = makeEvent({
      id: "b",
      scheduleId: "s1",
      title: "Лекция",
      start: "2026-10-27T12:00",
      end: "2026-10-27T13:00",
    });
    expect(
      classifyImport([draft({ start: "2026-10-27T11:00", end: "2026-10-27T12:00" })], [a, b], "s1").updates[0].before
        .id,
    ).toBe("b");
    expect(
      classifyImport([draft({ allDay: true, start: "2026-10-27T00:00", end: "2026-10-27T23:59" })], [a, b], "s1").fresh,
    ).toHaveLength(1);
    // b is exactly the second draft: the first draft may only take a.
    const exact = draft({ start: "2026-10-27T12:00", end: "2026-10-27T13:00", location: "" });
    const result = classifyImport([draft({ start: "2026-10-27T11:30", end: "2026-10-27T12:30" }), exact], [a, b], "s1");
    expect(result.updates.map((u) => u.before.id)).toEqual(["a"]);
    expect(result.duplicates).toEqual([exact]);
  });
});

describe("importChanged and mergeImported", () => {
  const event = makeEvent({
    title: "Лекция",
    start: "2026-10-27T09:00",
    end: "2026-10-27T10:30",
    location: "Ауд. 1",
    note: "конспект",
    url: "https://a.example",
    tags: ["t"],
    done: ["2026-10-27"],
    remindMin: 5,
  });
  const base = draft({ location: "ауд.  1 " });

  it.each<[string, Partial<EventDraft>, boolean]>([
    ["nothing but case and spacing of the location", {}, false],
    ["another title, URL or tags", { title: "Другое", url: "https://b.example", tags: ["x"] }, false],
    ["a blank note", { note: "  " }, false],
    ["another start", { start: "2026-10-27T09:15" }, true],
    ["another note", { note: "новое" }, true],
    ["another recurrence", { recurrence: { kind: "daily", interval: 1 } }, true],
    ["all-day", { allDay: true }, true],
  ])("%s: changed %s", (_, fields, changed) => {
    expect(importChanged(event, { ...base, ...fields })).toBe(changed);
  });

  it("takes times and texts from the draft and keeps identity, marks, tags and blank-overridden fields", () => {
    const merged = mergeImported(event, draft({ title: "Новая", note: "", url: "", location: "Зал", tags: ["z"] }));
    expect(merged).toMatchObject({
      id: "e1",
      title: "Новая",
      location: "Зал",
      note: "конспект",
      url: "https://a.example",
      tags: ["t"],
      done: ["2026-10-27"],
      remindMin: 5,
      createdAt: event.createdAt,
    });
    expect(merged.sourceKey).toBe("c:новая|2026-10-27T09:00|2026-10-27T10:30|зал");
    expect(merged.updatedAt).not.toBe(event.updatedAt);
  });
});
