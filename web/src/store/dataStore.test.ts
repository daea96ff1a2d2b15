import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { expandEvent } from "../model/expansion";
import { at } from "../model/testEvents";
import { removeFakeIpc } from "../platform/testShell";
import { draft, freshStore, type RepositoryEnv, type StoreFixture } from "./testStore";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("./repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./repository")>()),
  getRepository: () => env.repository(),
}));

let f: StoreFixture;
beforeEach(async () => {
  f = await freshStore(env);
  await f.actions().init({ seed: false });
});
afterEach(() => removeFakeIpc());

const stored = async () => f.repo.inner.load();

async function scheduleWithEvents() {
  const s = await f.actions().addSchedule({ name: "Study" });
  const a = await f.actions().saveEvent(draft({ scheduleId: s.id, title: "A" }));
  const b = await f
    .actions()
    .saveEvent(
      draft({ scheduleId: s.id, title: "B", recurrence: { kind: "daily", interval: 1 }, done: ["2026-03-02"] }),
    );
  return { s, a, b };
}

describe("saving", () => {
  it("gives a new schedule its defaults and the next position", async () => {
    const first = await f.actions().addSchedule();
    const second = await f.actions().addSchedule({ icon: "🏃" });
    expect(first).toMatchObject({ name: "Новое расписание", icon: "📅", visible: true, position: 0 });
    expect(second).toMatchObject({ icon: "🏃", position: 1 });
    expect(second.color).not.toBe(first.color);
    expect((await stored()).schedules).toEqual([first, second]);
    await vi.waitFor(() => expect(f.broadcasts()).toBe(2));
  });

  it("replaces an event in place without merging the old record, keeping its id and creation time", async () => {
    const { a, b } = await scheduleWithEvents();
    const saved = await f.actions().saveEvent({ ...draft({ scheduleId: a.scheduleId, title: "A2" }), tags: [] }, a.id);
    expect(saved).toMatchObject({ id: a.id, createdAt: a.createdAt, title: "A2" });
    expect(f.actions().events.map((e) => e.id)).toEqual([a.id, b.id]);
    // An unknown id makes a new event with an id of its own.
    const other = await f.actions().saveEvent(draft({ title: "C" }), "missing");
    expect(other.id).not.toBe("missing");
  });

  it("keeps a failed change on screen, reports it and does not broadcast it", async () => {
    const { s } = await scheduleWithEvents();
    await vi.waitFor(() => expect(f.broadcasts()).toBe(3));
    f.repo.failures.set("saveSchedules", "database is locked");
    await f.actions().updateSchedule(s.id, { name: "Renamed" });
    expect(f.actions().schedules[0].name).toBe("Renamed");
    expect(f.toasts()).toEqual(["Не удалось сохранить: database is locked"]);
    expect((await stored()).schedules[0].name).toBe("Study");
    // The next successful write of the same record stores it, and is the only new broadcast.
    f.repo.failures.clear();
    await f.actions().updateSchedule(s.id, { visible: false });
    expect((await stored()).schedules[0]).toMatchObject({ name: "Renamed", visible: false });
    await vi.waitFor(() => expect(f.broadcasts()).toBe(4));
  });

  it("writes in the order the actions were made, even when the first write is slow", async () => {
    const { a } = await scheduleWithEvents();
    const release = f.repo.hold("saveEvents");
    const first = f.actions().saveEvent(draft({ scheduleId: a.scheduleId, title: "first" }), a.id);
    const second = f.actions().saveEvent(draft({ scheduleId: a.scheduleId, title: "second" }), a.id);
    expect(f.actions().events[0].title).toBe("second");
    await new Promise((r) => setTimeout(r, 10));
    release();
    await Promise.all([first, second]);
    expect((await stored()).events.find((e) => e.id === a.id)?.title).toBe("second");
  });

  it("writes nothing for ids that name no record, except the deletes of schedules and notes", async () => {
    await scheduleWithEvents();
    const before = f.repo.log.length;
    await f.actions().updateSchedule("nope", { name: "x" });
    await f.actions().deleteEvent("nope");
    await f.actions().skipDay("nope", "2026-03-02");
    await f.actions().toggleDone("nope", "2026-03-02");
    await f.actions().deleteLink("nope");
    expect(await f.actions().duplicateEvent("nope")).toBeNull();
    expect(f.repo.log.length).toBe(before);
    await f.actions().deleteSchedule("nope");
    await f.actions().deleteNote("nope");
    expect(f.repo.log.slice(before)).toEqual(["deleteSchedule nope", "deleteNote nope"]);
    expect(f.data.undoHistory.past).toHaveLength(3);
  });

  it("puts a new note first and renews the time of a saved one", async () => {
    const one = await f.actions().saveNote({ title: "One" });
    const two = await f.actions().saveNote({ title: "Two" });
    expect(f.actions().notes.map((n) => n.title)).toEqual(["Two", "One"]);
    const again = await f.actions().saveNote({ id: one.id, content: "{}" });
    expect(again).toMatchObject({ id: one.id, title: "One", content: "{}", createdAt: one.createdAt });
    expect(f.actions().notes.map((n) => n.id)).toEqual([two.id, one.id]);
  });

  it("answers whether a note reached the database, keeping the change in memory either way", async () => {
    expect((await f.actions().writeNote({ title: "A" })).error).toBeNull();
    f.repo.failures.set("saveNotes", new Error("disk full"));
    const failed = await f.actions().writeNote({ title: "B" });
    expect(failed.error).toBe("disk full");
    expect(f.actions().notes.map((n) => n.title)).toEqual(["B", "A"]);
    expect((await stored()).notes.map((n) => n.title)).toEqual(["A"]);
    expect(f.toasts().some((t) => t.includes("disk full"))).toBe(true);
  });

  it("writes everything the page holds when asked: the writes on their way, a note waiting for its timer", async () => {
    // The fixture's modules are fresh ones: this page's own.
    const { holdTimedSave, writeAllPending } = await import("./pendingWrites");
    // A schedule's save held on its way: the answer waits for it.
    const held = f.repo.hold("saveSchedules");
    void f.actions().addSchedule({ name: "Held" });
    let done = false;
    const queued = writeAllPending().then(() => (done = true));
    await new Promise((r) => setTimeout(r, 20));
    expect(done).toBe(false);
    held();
    await queued;
    expect((await stored()).schedules.map((x) => x.name)).toEqual(["Held"]);

    // A note typed a moment ago is written without waiting for its timer.
    const { NoteAutosave } = await import("../notes/autosave");
    const saver = new NoteAutosave(
      (changes) =>
        f
          .actions()
          .writeNote({ id: "n1", ...changes })
          .then((r) => r.error),
      () => undefined,
      60_000,
    );
    const release = holdTimedSave(() => saver.flush());
    try {
      saver.change({ title: "Typed last" });
      await writeAllPending();
      expect((await stored()).notes.map((n) => n.title)).toEqual(["Typed last"]);
      expect(saver.hasPending()).toBe(false);
    } finally {
      release();
    }
    // Gone with its editor: nothing more is asked of it.
    saver.change({ title: "After" });
    await writeAllPending();
    expect(saver.hasPending()).toBe(true);
  });

  it("saves templates inside the settings, replacing by id", async () => {
    const t = {
      name: "Gym",
      title: "Gym",
      durationMin: 60,
      scheduleId: null,
      location: "",
      url: "",
      tags: [],
      note: "",
      remindMin: null,
    };
    await f.actions().saveTemplate(t);
    const [saved] = f.actions().settings.templates;
    expect(saved.id).toMatch(/^[0-9a-f-]{36}$/);
    await f.actions().saveTemplate({ ...saved, durationMin: 90 });
    expect(f.actions().settings.templates).toEqual([{ ...saved, durationMin: 90 }]);
    await f.actions().deleteTemplate(saved.id);
    expect((await stored()).settings.templates).toEqual([]);
    expect(f.data.undoHistory.canUndo).toBe(false);
  });
});

describe("marks and moves", () => {
  it("toggles a done mark in two steps; an unchanged summary writes and records nothing", async () => {
    const { b } = await scheduleWithEvents();
    f.data.undoHistory.clear();
    await f.actions().toggleDone(b.id, "2026-03-03");
    await f.actions().toggleDone(b.id, "2026-03-03");
    expect(f.actions().events[1].done).toEqual(["2026-03-02"]);
    expect(f.data.undoHistory.past.map((e) => e.label)).toEqual(["отметка «пройдено»", "отметка «пройдено»"]);
    await f.actions().setSummary(b.id, "2026-03-03", "Notes");
    const writes = f.repo.log.length;
    await f.actions().setSummary(b.id, "2026-03-03", "Notes");
    await f.actions().setSummary(b.id, "2026-03-04", "");
    expect(f.repo.log.length).toBe(writes);
    expect(f.data.undoHistory.past).toHaveLength(3);
  });

  it("moves a one-off event done on its day to the next day and keeps it done", async () => {
    const e = await f
      .actions()
      .saveEvent(draft({ start: "2026-03-02T10:00", end: "2026-03-02T11:00", done: ["2026-03-02"] }));
    const [occurrence] = expandEvent(e, at("2026-03-02"), at("2026-03-03"));
    await f.actions().moveOccurrence(occurrence, at("2026-03-03T12:00"), at("2026-03-03T13:00"), "one");
    expect(f.actions().events).toEqual([
      expect.objectContaining({ id: e.id, start: "2026-03-03T12:00", end: "2026-03-03T13:00", done: ["2026-03-03"] }),
    ]);
  });

  it("moves one occurrence of a series off as a new event carrying its done mark", async () => {
    const { b } = await scheduleWithEvents();
    const [occurrence] = expandEvent(b, at("2026-03-02"), at("2026-03-03"));
    await f.actions().moveOccurrence(occurrence, at("2026-03-02T15:00"), at("2026-03-02T16:00"), "one");
    const [series, single] = f.actions().events.slice(1);
    expect(series).toMatchObject({ id: b.id, exceptions: ["2026-03-02"] });
    expect(single).toMatchObject({ start: "2026-03-02T15:00", recurrence: { kind: "none" }, done: ["2026-03-02"] });
    expect(single.id).not.toBe(b.id);
    expect(f.data.undoHistory.past.at(-1)?.label).toBe("перенос события");
  });
});

describe("copies", () => {
  it("duplicates a schedule with its events and their marks, as one step", async () => {
    const { s } = await scheduleWithEvents();
    f.data.undoHistory.clear();
    const copy = await f.actions().duplicateSchedule(s.id);
    expect(copy).toMatchObject({ name: "Study — копия", color: s.color, icon: s.icon, position: 1 });
    const copies = f.actions().events.filter((e) => e.scheduleId === copy!.id);
    expect(copies.map((e) => [e.title, e.done, e.sourceKey])).toEqual([
      ["A", [], null],
      ["B", ["2026-03-02"], null],
    ]);
    expect(f.data.undoHistory.past.map((e) => e.label)).toEqual(["копия расписания"]);
    await f.actions().undo();
    expect(f.actions().schedules).toHaveLength(1);
    expect(f.actions().events).toHaveLength(2);
    expect((await stored()).events).toHaveLength(2);
  });

  it("duplicates an event without its marks", async () => {
    const { b } = await scheduleWithEvents();
    const copy = await f.actions().duplicateEvent(b.id);
    expect(copy).toMatchObject({ title: "B", done: [], summaries: {}, sourceKey: null, exceptions: b.exceptions });
    expect(f.toasts()).toEqual(["Создана копия"]);
  });
});

describe("undo and redo", () => {
  it("undoes a deletion from its snackbar and redoes it, telling what was done", async () => {
    const { a } = await scheduleWithEvents();
    await f.actions().deleteEvent(a.id);
    expect(f.toastsWithActions()).toEqual(["Удалено [Отменить]"]);
    f.ui.uiStore.getState().toasts[0].action!.run();
    await vi.waitFor(() => expect(f.toastsWithActions()).toContain("Отменено: удаление события [Повторить]"));
    expect(f.actions().events.map((e) => e.id)).toContain(a.id);
    expect((await stored()).events.map((e) => e.id)).toContain(a.id);
    await f.actions().redo();
    expect(f.toasts().at(-1)).toBe("Повторено: удаление события");
    expect((await stored()).events.map((e) => e.id)).not.toContain(a.id);
  });

  it("undoes a skipped day from its snackbar; a silent skip shows none", async () => {
    const { b } = await scheduleWithEvents();
    await f.actions().skipDay(b.id, "2026-03-03", true);
    expect(f.toasts()).toEqual([]);
    await f.actions().skipDay(b.id, "2026-03-04");
    expect(f.toastsWithActions()).toEqual(["День пропущен [Отменить]"]);
    f.ui.uiStore.getState().toasts[0].action!.run();
    await vi.waitFor(() => expect(f.actions().events[1].exceptions).toEqual(["2026-03-03"]));
  });

  it("an undo button whose step is no longer the newest does nothing", async () => {
    const { a, b } = await scheduleWithEvents();
    await f.actions().deleteEvent(a.id);
    const deletedA = f.ui.uiStore.getState().toasts.at(-1)!.action!;
    await f.actions().deleteEvent(b.id);
    deletedA.run(); // another step came after it
    await new Promise((r) => setTimeout(r, 20));
    expect(f.actions().events.map((e) => e.id)).not.toContain(b.id);
    expect(f.actions().events.map((e) => e.id)).not.toContain(a.id);
    // The newer snackbar still undoes its own step.
    f.ui.uiStore.getState().toasts.at(-1)!.action!.run();
    await vi.waitFor(() => expect(f.actions().events.map((e) => e.id)).toContain(b.id));
    expect(f.actions().events.map((e) => e.id)).not.toContain(a.id);
  });

  it("takes the undo or redo button off a snackbar once another step follows, keeping its text", async () => {
    const { a, b } = await scheduleWithEvents();
    await f.actions().deleteEvent(a.id);
    await f.actions().deleteEvent(b.id);
    expect(f.toastsWithActions().slice(-2)).toEqual(["Удалено", "Удалено [Отменить]"]);
    await f.actions().undo();
    expect(f.toastsWithActions()).toEqual(["Удалено", "Удалено", "Отменено: удаление события [Повторить]"]);
    await f.actions().updateSchedule(a.scheduleId, { name: "Renamed" });
    expect(f.toastsWithActions()).toEqual(["Удалено", "Удалено", "Отменено: удаление события"]);
  });

  it("keeps only the newest 50 steps", async () => {
    const s = await f.actions().addSchedule({ name: "v0" });
    for (let i = 1; i <= 51; i++) await f.actions().updateSchedule(s.id, { name: `v${i}` });
    for (let i = 0; i < 50; i++) await f.actions().undo();
    expect(f.actions().schedules[0].name).toBe("v1");
    await f.actions().undo();
    expect(f.toasts().at(-1)).toBe("Нечего отменять");
    expect(f.actions().schedules[0].name).toBe("v1");
  });

  it("forgets undone steps after a new action; redo with nothing to redo shows nothing", async () => {
    const s = await f.actions().addSchedule({ name: "a" });
    await f.actions().updateSchedule(s.id, { name: "b" });
    await f.actions().undo();
    await f.actions().updateSchedule(s.id, { name: "c" });
    const shown = f.toasts();
    await f.actions().redo();
    expect(f.toasts()).toEqual(shown);
    expect(f.actions().schedules[0].name).toBe("c");
  });

  it("undoes a batch of three skipped days with one step under the batch's label", async () => {
    const { b } = await scheduleWithEvents();
    await f.actions().batch("пропуск трёх дней", async () => {
      for (const d of ["2026-03-03", "2026-03-04", "2026-03-05"]) await f.actions().skipDay(b.id, d, true);
    });
    expect(f.actions().events[1].exceptions).toEqual(["2026-03-03", "2026-03-04", "2026-03-05"]);
    const steps = f.data.undoHistory.past.length;
    await f.actions().undo();
    expect(f.actions().events[1].exceptions).toEqual([]);
    expect(f.data.undoHistory.past.length).toBe(steps - 1);
    expect(f.toasts().at(-1)).toBe("Отменено: пропуск трёх дней");
  });

  it("brings a deleted schedule back with its events and links, the schedule written first", async () => {
    const { s, a, b } = await scheduleWithEvents();
    await f.actions().saveLink({ title: "Wiki", url: "https://w", scheduleId: s.id });
    await f.actions().saveNote({ title: "N", scheduleId: s.id });
    await f.actions().deleteSchedule(s.id);
    expect(f.actions().links[0].scheduleId).toBeNull();
    expect(f.actions().notes[0].scheduleId).toBe(s.id);
    const writes = f.repo.log.length;
    await f.actions().undo();
    expect(f.repo.log.slice(writes)).toEqual([
      "saveSchedules " + s.id,
      `saveEvents ${a.id},${b.id}`,
      "saveLinks " + f.actions().links[0].id,
    ]);
    const db = await stored();
    expect(db.schedules.map((x) => x.id)).toEqual([s.id]);
    expect(db.events.map((e) => e.id)).toEqual([a.id, b.id]);
    expect(db.links[0].scheduleId).toBe(s.id);
  });

  it("records a step also when its write failed, so undo writes the earlier state back", async () => {
    const s = await f.actions().addSchedule({ name: "before" });
    f.repo.failures.set("saveSchedules", "database is locked");
    await f.actions().updateSchedule(s.id, { name: "after" });
    f.repo.failures.clear();
    await f.actions().undo();
    expect((await stored()).schedules[0].name).toBe("before");
  });

  it("records nothing for notes and settings, and nothing is left to undo after a restore", async () => {
    await f.actions().saveNote({ title: "N" });
    await f.actions().updateSettings({ weekStart: 0 });
    expect(f.data.undoHistory.canUndo).toBe(false);
    await scheduleWithEvents();
    const data = f.data.fullSnapshot();
    await f.actions().restore({ ...data, events: [] });
    expect(f.repo.log.at(-1)).toBe("replaceAll");
    expect((await stored()).events).toEqual([]);
    await f.actions().undo();
    expect(f.toasts().at(-1)).toBe("Нечего отменять");
  });
});

describe("visibleEvents", () => {
  it("keeps the events of visible schedules only", async () => {
    const { s } = await scheduleWithEvents();
    const hidden = await f.actions().addSchedule({ visible: false });
    await f.actions().saveEvent(draft({ scheduleId: hidden.id, title: "hidden" }));
    await f.actions().saveEvent(draft({ scheduleId: "gone", title: "orphan" }));
    expect(f.data.visibleEvents(f.actions()).map((e) => e.title)).toEqual(["A", "B"]);
    await f.actions().updateSchedule(s.id, { visible: false });
    expect(f.data.visibleEvents(f.actions())).toEqual([]);
  });
});
