import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { removeFakeIpc } from "../platform/testShell";
import { draft, freshStore, type RepositoryEnv, type StoreFixture } from "../store/testStore";
import { expandEvents } from "./expansion";
import { expandEventsRemembered, forgetUnheldRanges, holdRange } from "./expansionCache";
import type { Event, Occurrence } from "./records";
import { at, makeEvent } from "./testEvents";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("../store/repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../store/repository")>()),
  getRepository: () => env.repository(),
}));

const FROM = at("2026-03-02");
const TO = at("2026-03-09");

let f: StoreFixture;
beforeEach(async () => {
  f = await freshStore(env);
  await f.actions().init({ seed: false });
});
afterEach(() => removeFakeIpc());

/** What a screen is shown: key, times and the very record of each occurrence. */
const shape = (list: readonly Occurrence[]) =>
  list.map((o) => ({ key: o.key, start: o.start.getTime(), end: o.end.getTime(), event: o.event }));
const remembered = () => shape(expandEventsRemembered(f.data.visibleEvents(f.actions()), FROM, TO));
const fresh = () => shape(expandEvents(f.data.visibleEvents(f.actions()), FROM, TO));

async function week() {
  const s = await f.actions().addSchedule({ name: "Study" });
  const once = await f
    .actions()
    .saveEvent(draft({ scheduleId: s.id, title: "Once", start: "2026-03-03T10:00", end: "2026-03-03T11:00" }));
  const daily = await f.actions().saveEvent(
    draft({
      scheduleId: s.id,
      title: "Daily",
      start: "2026-03-01T08:00",
      end: "2026-03-01T09:00",
      recurrence: { kind: "daily", interval: 1 },
    }),
  );
  return { s, once, daily };
}

type Week = Awaited<ReturnType<typeof week>>;
const occurrenceOf = (id: string, date: string) =>
  expandEvents(f.actions().events, FROM, TO).find((o) => o.event.id === id && o.date === date)!;

describe("remembered expansion after a write", () => {
  // The write, and what comes before it (warming the cache on the way).
  const writes: [string, (w: Week) => Promise<unknown>, ((w: Week) => Promise<unknown>)?][] = [
    [
      "an edit of the time",
      (w) => f.actions().saveEvent({ ...w.once, start: "2026-03-04T12:00", end: "2026-03-04T13:00" }, w.once.id),
    ],
    [
      "an edit of the rule",
      (w) =>
        f.actions().saveEvent({ ...w.daily, recurrence: { kind: "weekly", days: [1, 3], interval: 1 } }, w.daily.id),
    ],
    ["an edit of the title only", (w) => f.actions().saveEvent({ ...w.once, title: "Renamed" }, w.once.id)],
    [
      "a new event",
      (w) =>
        f
          .actions()
          .saveEvent(draft({ scheduleId: w.s.id, title: "New", start: "2026-03-05T10:00", end: "2026-03-05T11:00" })),
    ],
    ["a deletion", (w) => f.actions().deleteEvent(w.once.id, true)],
    ["a duplicate", (w) => f.actions().duplicateEvent(w.once.id)],
    ["a skipped day", (w) => f.actions().skipDay(w.daily.id, "2026-03-04", true)],
    ["a done mark", (w) => f.actions().toggleDone(w.daily.id, "2026-03-04")],
    ["a summary", (w) => f.actions().setSummary(w.daily.id, "2026-03-04", "read")],
    [
      "a one-off moved",
      (w) =>
        f
          .actions()
          .moveOccurrence(occurrenceOf(w.once.id, "2026-03-03"), at("2026-03-06T10:00"), at("2026-03-06T11:00"), "one"),
    ],
    [
      "one occurrence of a series moved",
      (w) =>
        f
          .actions()
          .moveOccurrence(
            occurrenceOf(w.daily.id, "2026-03-04"),
            at("2026-03-04T15:00"),
            at("2026-03-04T16:00"),
            "one",
          ),
    ],
    [
      "a whole series moved",
      (w) =>
        f
          .actions()
          .moveOccurrence(
            occurrenceOf(w.daily.id, "2026-03-04"),
            at("2026-03-04T15:00"),
            at("2026-03-04T16:00"),
            "all",
          ),
    ],
    [
      "an import",
      (w) =>
        f
          .actions()
          .importEvents([
            draft({ scheduleId: w.s.id, title: "Imported", start: "2026-03-07T10:00", end: "2026-03-07T11:00" }),
          ]),
    ],
    ["a schedule hidden", (w) => f.actions().updateSchedule(w.s.id, { visible: false })],
    ["a schedule deleted", (w) => f.actions().deleteSchedule(w.s.id)],
    ["a schedule duplicated", (w) => f.actions().duplicateSchedule(w.s.id)],
    [
      "an undo",
      () => f.actions().undo(),
      (w) => f.actions().saveEvent({ ...w.once, start: "2026-03-04T12:00", end: "2026-03-04T13:00" }, w.once.id),
    ],
    [
      "a redo",
      () => f.actions().redo(),
      async (w) => {
        await f.actions().deleteEvent(w.once.id, true);
        await f.actions().undo();
      },
    ],
  ];

  it.each(writes)("%s gives what a fresh expansion gives", async (_name, write, prepare) => {
    const w = await week();
    expect(remembered()).toEqual(fresh());
    await prepare?.(w);
    const before = remembered();
    expect(before).toEqual(fresh());
    await write(w);
    const after = remembered();
    expect(after).toEqual(fresh());
    // Every write here changes what is shown (a record at least), so a stale answer would differ.
    expect(after).not.toEqual(before);
  });
});

describe("remembered expansion", () => {
  it("keeps the occurrence objects of the records that did not change", () => {
    const a = makeEvent({ id: "a", start: "2026-03-03T10:00", end: "2026-03-03T11:00" });
    const b = makeEvent({ id: "b", start: "2026-03-04T10:00", end: "2026-03-04T11:00" });
    const first = expandEventsRemembered([a, b], FROM, TO);
    const changed = { ...b, title: "Other" };
    const second = expandEventsRemembered([a, changed], FROM, TO);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
    expect(second[1].event).toBe(changed);
  });

  // A new record of an event is found by its id: what it shares with the old one may be reused,
  // what it changed may not.
  it.each<[string, Partial<Event>]>([
    ["the same fields", {}],
    ["another end", { end: "2026-03-03T12:30" }],
    ["another start", { start: "2026-03-03T09:15" }],
    ["another rule", { recurrence: { kind: "daily", interval: 2 } }],
    ["a skipped day", { recurrence: { kind: "daily", interval: 1 }, exceptions: ["2026-03-04"] }],
  ])("expands a new record of an event with %s as a fresh expansion does", (_name, change) => {
    const old = makeEvent({
      id: "c",
      start: "2026-03-03T10:00",
      end: "2026-03-03T11:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    expandEventsRemembered([old], FROM, TO);
    const next = { ...structuredClone(old), ...change };
    const got = expandEventsRemembered([next], FROM, TO);
    expect(shape(got)).toEqual(shape(expandEvents([next], FROM, TO)));
    expect(got.every((o) => o.event === next)).toBe(true);
  });

  it("expands afresh a record whose times or rule were changed in place", () => {
    const e = makeEvent({ id: "m", start: "2026-03-03T10:00", end: "2026-03-03T11:00" });
    expect(expandEventsRemembered([e], FROM, TO).map((o) => o.date)).toEqual(["2026-03-03"]);
    const loose = e as { start: string; end: string; recurrence: unknown };
    loose.start = "2026-03-05T10:00";
    loose.end = "2026-03-05T11:00";
    expect(expandEventsRemembered([e], FROM, TO).map((o) => o.date)).toEqual(["2026-03-05"]);
    loose.recurrence = { kind: "daily", interval: 1 };
    expect(expandEventsRemembered([e], FROM, TO).map((o) => o.date)).toEqual([
      "2026-03-05",
      "2026-03-06",
      "2026-03-07",
      "2026-03-08",
    ]);
  });

  it("answers each range for itself", () => {
    const e = makeEvent({
      id: "r",
      start: "2026-03-02T10:00",
      end: "2026-03-02T11:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    for (let shift = 0; shift < 12; shift++) {
      const from = new Date(2026, 2, 2 + shift);
      const to = new Date(2026, 2, 4 + shift);
      expect(shape(expandEventsRemembered([e], from, to))).toEqual(shape(expandEvents([e], from, to)));
    }
    expect(shape(expandEventsRemembered([e], FROM, TO))).toEqual(shape(expandEvents([e], FROM, TO)));
  });

  it("keeps the ranges shown screens hold once a screen is left, and only those", () => {
    const e = makeEvent({
      id: "h",
      start: "2026-03-02T10:00",
      end: "2026-03-02T11:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    const other = [at("2026-03-09"), at("2026-03-16")] as const;
    const release = holdRange(FROM.getTime(), TO.getTime());
    const twice = holdRange(FROM.getTime(), TO.getTime());
    const shown = expandEventsRemembered([e], FROM, TO);
    const left = expandEventsRemembered([e], ...other);
    forgetUnheldRanges();
    expect(expandEventsRemembered([e], FROM, TO)[0]).toBe(shown[0]);
    expect(expandEventsRemembered([e], ...other)[0]).not.toBe(left[0]);
    // One of two holders letting go (twice over) keeps it; the last one does not.
    twice();
    twice();
    forgetUnheldRanges();
    expect(expandEventsRemembered([e], FROM, TO)[0]).toBe(shown[0]);
    release();
    forgetUnheldRanges();
    expect(expandEventsRemembered([e], FROM, TO)[0]).not.toBe(shown[0]);
  });
});
