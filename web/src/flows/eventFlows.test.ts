import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { Event, EventDraft, Occurrence } from "../model/records";
import { expandEvent } from "../model/expansion";
import { at } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { removeFakeIpc } from "../platform/testShell";
import { draft, freshStore, type RepositoryEnv, type StoreFixture } from "../store/testStore";
import type { SeriesScope } from "../ui/uiStore";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("../store/repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../store/repository")>()),
  getRepository: () => env.repository(),
}));

beforeAll(() => requireTimeZone(TEST_ZONE));

let f: StoreFixture;
let flows: typeof import("./eventFlows");
let sel: typeof import("./selection");
let scheduleId: string;

beforeEach(async () => {
  f = await freshStore(env);
  flows = await import("./eventFlows");
  sel = await import("./selection");
  await f.actions().init({ seed: false });
  scheduleId = (await f.actions().addSchedule({ name: "Study" })).id;
});
afterEach(() => {
  removeFakeIpc();
  vi.useRealTimers();
});

const ui = () => f.ui.uiStore.getState();
const events = () => f.actions().events;
const byId = (id: string) => events().find((e) => e.id === id)!;

async function save(fields: Partial<EventDraft>): Promise<Event> {
  return f.actions().saveEvent(draft({ scheduleId, ...fields }));
}

const weekly = { kind: "weekly" as const, days: [1, 3], interval: 1 };

async function series(): Promise<Event> {
  return save({ title: "Series", start: "2026-03-02T10:00", end: "2026-03-02T11:00", recurrence: weekly });
}

function occurrence(event: Event, date: string): Occurrence {
  const found = expandEvent(event, at(date), at(`${date}T23:59`))[0];
  if (!found) throw new Error(`no occurrence on ${date}`);
  return found;
}

/** Answers the series question once it is asked. */
async function answerSeries(answer: SeriesScope | null): Promise<void> {
  await vi.waitFor(() => expect(ui().series).not.toBeNull());
  ui().series!.resolve(answer);
}

async function answerConfirm(answer: boolean): Promise<void> {
  await vi.waitFor(() => expect(ui().confirm).not.toBeNull());
  ui().confirm!.resolve(answer);
}

/** Opens the editor on the event as the screens do and answers the target. */
function openOn(event: Event, date?: string) {
  flows.openOccurrenceEditor(event, date);
  return ui().editor!;
}

describe("opening the editor", () => {
  it("places one occurrence of a series on its day, and keeps the date also for a one-off event", async () => {
    const s = await series();
    const target = openOn(s, "2026-03-11");
    expect(target).toMatchObject({ id: s.id, occurrenceDate: "2026-03-11" });
    expect(target.draft).toMatchObject({ start: "2026-03-11T10:00", end: "2026-03-11T11:00" });
    expect(target.draft).not.toHaveProperty("id");
    const one = await save({ title: "One" });
    expect(openOn(one, "2026-03-02")).toMatchObject({ id: one.id, occurrenceDate: "2026-03-02" });
    expect(openOn(s).occurrenceDate).toBeUndefined();
  });

  it("opens a template's draft for its duration in the first visible schedule, closing the palette", async () => {
    await f.actions().updateSchedule(scheduleId, { visible: false });
    const second = await f.actions().addSchedule({ name: "Work" });
    ui().setPalette(true);
    const template = {
      id: "t",
      name: "Yoga",
      title: "Yoga",
      durationMin: 90,
      scheduleId: null,
      location: "Gym",
      url: "u",
      tags: ["s"],
      note: "n",
      remindMin: 5,
    };
    flows.newEventFromTemplate(template, at("2026-03-04T18:00"));
    expect(ui().palette).toBe(false);
    expect(ui().editor).toMatchObject({
      id: null,
      draft: {
        scheduleId: second.id,
        title: "Yoga",
        start: "2026-03-04T18:00",
        end: "2026-03-04T19:30",
        location: "Gym",
        url: "u",
        tags: ["s"],
        note: "n",
        remindMin: 5,
      },
    });
  });

  it("takes the extras' schedule unless it is null", async () => {
    flows.openNewEvent(at("2026-03-04T10:00"), 30, { scheduleId: "given" });
    expect(ui().editor!.draft).toMatchObject({ scheduleId: "given", end: "2026-03-04T10:30" });
    flows.openNewEvent(at("2026-03-04T10:00"), 30, { scheduleId: null as unknown as string });
    expect(ui().editor!.draft.scheduleId).toBe(scheduleId);
  });
});

describe("saveFromEditor", () => {
  it("saves a new event with the editor's marks on its date", async () => {
    const fields = draft({ scheduleId, title: "New", start: "2026-03-05T09:00", end: "2026-03-05T10:00" });
    expect(await flows.saveFromEditor({ id: null, draft: fields }, fields, { done: true, summary: "went well" })).toBe(
      true,
    );
    expect(events().at(-1)).toMatchObject({
      title: "New",
      done: ["2026-03-05"],
      summaries: { "2026-03-05": "went well" },
    });
    await flows.saveFromEditor({ id: null, draft: fields }, fields, { done: false, summary: "  " });
    expect(events().at(-1)).toMatchObject({ done: [], summaries: {} });
  });

  it("saves a target whose event was deleted meanwhile as a new event", async () => {
    const gone = await save({ title: "Gone" });
    const target = openOn(gone);
    await f.actions().deleteEvent(gone.id, true);
    await flows.saveFromEditor(target, target.draft, { done: false, summary: "" });
    expect(events()).toHaveLength(1);
    expect(events()[0].id).not.toBe(gone.id);
  });

  it("moves a one-off event's marks with its date before applying the editor's", async () => {
    const e = await save({
      start: "2026-03-03T10:00",
      end: "2026-03-03T11:00",
      done: ["2026-03-03"],
      summaries: { "2026-03-03": "old" },
    });
    const target = openOn(e);
    const fields = { ...target.draft, start: "2026-03-05T10:00", end: "2026-03-05T11:00" };
    await flows.saveFromEditor(target, fields, { done: false, summary: "new" });
    expect(byId(e.id)).toMatchObject({
      start: "2026-03-05T10:00",
      done: [],
      summaries: { "2026-03-05": "new" },
      createdAt: e.createdAt,
    });
  });

  it("writes only the marks of one occurrence without asking", async () => {
    const s = await series();
    const target = openOn(s, "2026-03-04");
    expect(await flows.saveFromEditor(target, target.draft, { done: true, summary: "ok" })).toBe(true);
    expect(ui().series).toBeNull();
    expect(byId(s.id)).toMatchObject({
      start: "2026-03-02T10:00",
      done: ["2026-03-04"],
      summaries: { "2026-03-04": "ok" },
    });
  });

  it("splits off one occurrence on 'one': an exception in the series and a new one-off event", async () => {
    const s = await series();
    const target = openOn(s, "2026-03-04");
    const fields = { ...target.draft, start: "2026-03-04T12:00", end: "2026-03-04T13:00" };
    const saving = flows.saveFromEditor(target, fields, { done: true, summary: "" });
    await answerSeries("one");
    expect(await saving).toBe(true);
    expect(byId(s.id).exceptions).toEqual(["2026-03-04"]);
    const single = events().find((e) => e.id !== s.id)!;
    expect(single).toMatchObject({ start: "2026-03-04T12:00", recurrence: { kind: "none" }, done: ["2026-03-04"] });
  });

  it("moves the whole series on 'all', and writes nothing when the question is cancelled", async () => {
    const s = await series();
    const target = openOn(s, "2026-03-04");
    const fields = { ...target.draft, start: "2026-03-04T12:00", end: "2026-03-04T13:30" };
    const cancelled = flows.saveFromEditor(target, fields, { done: false, summary: "" });
    await answerSeries(null);
    expect(await cancelled).toBe(false);
    expect(byId(s.id)).toBe(s);
    const saving = flows.saveFromEditor(target, fields, { done: false, summary: "" });
    await answerSeries("all");
    await saving;
    expect(byId(s.id)).toMatchObject({ start: "2026-03-02T12:00", end: "2026-03-02T13:30", recurrence: weekly });
    expect(events()).toHaveLength(1);
  });

  it("saves the second series a fortnightly move needs beside the first, in one undo step", async () => {
    // Every two weeks on Saturday and Sunday; moving Saturday's occurrence a day on carries
    // Sunday over the week boundary, so one rule cannot follow.
    const s = await save({
      start: "2026-03-07T10:00",
      end: "2026-03-07T11:00",
      recurrence: { kind: "weekly", days: [6, 0], interval: 2 },
    });
    const target = openOn(s, "2026-03-07");
    const fields = { ...target.draft, start: "2026-03-08T10:00", end: "2026-03-08T11:00" };
    const saving = flows.saveFromEditor(target, fields, { done: false, summary: "" });
    await answerSeries("all");
    await saving;
    expect(events()).toHaveLength(2);
    const dates = events()
      .flatMap((e) => expandEvent(e, at("2026-03-01"), at("2026-03-29")).map((o) => o.date))
      .sort();
    expect(dates).toEqual(["2026-03-08", "2026-03-09", "2026-03-22", "2026-03-23"]);
    await f.actions().undo();
    expect(events()).toEqual([s]);
  });
});

describe("deleting", () => {
  it("asks with the series text and deletes the whole series, with an undo", async () => {
    const s = await series();
    const deleting = flows.confirmDeleteEvent(s);
    await answerConfirm(true);
    expect(await deleting).toBe(true);
    expect(events()).toEqual([]);
    expect(f.toastsWithActions()).toEqual(["Удалено [Отменить]"]);
    ui().toasts[0].action!.run();
    await vi.waitFor(() => expect(events()).toEqual([s]));
  });

  it("does nothing when not confirmed", async () => {
    const e = await save({ title: "Keep" });
    const deleting = flows.confirmDeleteEvent(e);
    await vi.waitFor(() => expect(ui().confirm?.text).toBe("«Keep» будет удалено без возможности восстановления."));
    ui().confirm!.resolve(false);
    expect(await deleting).toBe(false);
    expect(events()).toEqual([e]);
  });

  it("binds a snackbar's undo to its own step: after a later step it does nothing", async () => {
    const a = await save({ title: "A" });
    const deleting = flows.confirmDeleteEvent(a);
    await answerConfirm(true);
    await deleting;
    const undoDelete = ui().toasts.at(-1)!.action!;
    const b = await save({ title: "B" });
    undoDelete.run();
    await Promise.resolve();
    expect(events()).toEqual([b]);
  });
});

describe("moveWithPrompt", () => {
  it("writes nothing for a drop where it was, and nothing when the series question is cancelled", async () => {
    const s = await series();
    const o = occurrence(s, "2026-03-04");
    await flows.moveWithPrompt(o, o.start, o.end);
    expect(ui().series).toBeNull();
    const moving = flows.moveWithPrompt(o, at("2026-03-04T12:00"), at("2026-03-04T13:00"));
    await answerSeries(null);
    await moving;
    expect(events()).toEqual([s]);
  });

  it("names the event it now overlaps and offers to undo the move", async () => {
    const other = await save({ title: "Other", start: "2026-03-05T12:30", end: "2026-03-05T13:30" });
    await save({ title: "Third", start: "2026-03-05T12:00", end: "2026-03-05T12:45" });
    const e = await save({ title: "Moved", start: "2026-03-05T09:00", end: "2026-03-05T10:00" });
    await flows.moveWithPrompt(occurrence(e, "2026-03-05"), at("2026-03-05T12:15"), at("2026-03-05T13:15"));
    expect(f.toastsWithActions()).toEqual(["Пересекается с «Third» и ещё 1 [Отменить]"]);
    ui().toasts[0].action!.run();
    await vi.waitFor(() => expect(byId(e.id).start).toBe("2026-03-05T09:00"));
    expect(other.title).toBe("Other");
  });

  it.each([
    ["a free time", "2026-03-05T15:00", "2026-03-05T16:00", false],
    ["a slot that only touches another", "2026-03-05T11:00", "2026-03-05T12:30", false],
    ["the same time as an all-day event", "2026-03-06T09:00", "2026-03-06T10:00", false],
  ])("shows nothing after a move onto %s", async (_name, start, end) => {
    await save({ title: "Other", start: "2026-03-05T12:30", end: "2026-03-05T13:30" });
    await save({ title: "Day", start: "2026-03-06T00:00", end: "2026-03-06T23:59", allDay: true });
    const e = await save({ title: "Moved", start: "2026-03-05T09:00", end: "2026-03-05T10:00" });
    await flows.moveWithPrompt(occurrence(e, "2026-03-05"), at(start), at(end));
    expect(byId(e.id).start).toBe(start);
    expect(f.toasts()).toEqual([]);
  });

  it("never reports a day of a series moved with 'one' as overlapping itself", async () => {
    const s = await save({
      title: "Daily",
      start: "2026-03-02T10:00",
      end: "2026-03-02T11:00",
      recurrence: { kind: "daily", interval: 1 },
    });
    const moving = flows.moveWithPrompt(occurrence(s, "2026-03-04"), at("2026-03-04T10:30"), at("2026-03-04T11:30"));
    await answerSeries("one");
    await moving;
    expect(events()).toHaveLength(2);
    expect(f.toasts()).toEqual([]);
  });

  it("never reports conflicts of a moved all-day event", async () => {
    await save({ title: "Other", start: "2026-03-05T00:00", end: "2026-03-05T23:00" });
    const e = await save({ title: "Day", start: "2026-03-04T00:00", end: "2026-03-04T23:59", allDay: true });
    await flows.moveWithPrompt(occurrence(e, "2026-03-04"), at("2026-03-05T00:00"), at("2026-03-05T23:59"));
    expect(f.toasts()).toEqual([]);
  });
});

describe("copyWeekToNext", () => {
  it("copies the one-off events, moves the cursor and reports the skipped series; a second copy finds nothing", async () => {
    await save({ title: "A", start: "2026-03-03T09:00", end: "2026-03-03T10:00" });
    await save({ title: "B", start: "2026-03-06T09:00", end: "2026-03-06T10:00" });
    await series();
    await flows.copyWeekToNext(at("2026-03-02T00:00"));
    expect(
      events()
        .filter((e) => e.start.startsWith("2026-03-1"))
        .map((e) => e.start),
    ).toEqual(["2026-03-10T09:00", "2026-03-13T09:00"]);
    expect(ui().cursor).toEqual(at("2026-03-09T00:00"));
    expect(f.toastsWithActions()).toEqual([
      "Скопировано: 2 события · повторяющихся пропущено: 1 — они и так повторятся [Отменить]",
    ]);
    ui().setCursor(at("2026-03-02T00:00"));
    await flows.copyWeekToNext(at("2026-03-02T00:00"));
    expect(ui().cursor).toEqual(at("2026-03-02T00:00"));
    expect(f.toasts().at(-1)).toBe(
      "На этой неделе нечего копировать · повторяющихся пропущено: 1 — они и так повторятся",
    );
  });

  it("is one undo step under its own label", async () => {
    await save({ title: "A", start: "2026-03-03T09:00", end: "2026-03-03T10:00" });
    await save({ title: "B", start: "2026-03-04T09:00", end: "2026-03-04T10:00" });
    await flows.copyWeekToNext(at("2026-03-02T00:00"));
    expect(events()).toHaveLength(4);
    ui().toasts.at(-1)!.action!.run();
    await vi.waitFor(() => expect(f.toasts().at(-1)).toBe("Отменено: копирование недели"));
    expect(events()).toHaveLength(2);
  });
});

describe("selection actions", () => {
  async function selectionOf(list: [Event, string][]) {
    for (const [e, date] of list) ui().toggleSelect(occurrence(byId(e.id), date));
  }

  it("deletes one-off events and skips series days as one step, with one snackbar and one undo", async () => {
    const s = await series();
    const one = await save({ title: "One", start: "2026-03-05T09:00", end: "2026-03-05T10:00" });
    await selectionOf([
      [s, "2026-03-02"],
      [s, "2026-03-04"],
      [one, "2026-03-05"],
    ]);
    const deleting = sel.deleteSelected();
    await answerConfirm(true);
    await deleting;
    expect(events().map((e) => e.id)).toEqual([s.id]);
    expect(byId(s.id).exceptions).toEqual(["2026-03-02", "2026-03-04"]);
    expect(ui().selection).toEqual([]);
    expect(f.toastsWithActions()).toEqual(["Удалено [Отменить]"]);
    ui().toasts[0].action!.run();
    await vi.waitFor(() => expect(events()).toEqual([s, one]));
  });

  it("keeps the selection when the delete is not confirmed", async () => {
    const one = await save({ title: "One" });
    await selectionOf([[one, "2026-03-02"]]);
    const deleting = sel.deleteSelected();
    await vi.waitFor(() => expect(ui().confirm?.title).toBe("Удалить 1 событие?"));
    ui().confirm!.resolve(false);
    await deleting;
    expect(ui().selection).toHaveLength(1);
    expect(events()).toEqual([one]);
  });

  it("shifts a Friday of a weekly series to Saturday as its own event, and a one-off event with its marks", async () => {
    const fri = await save({
      title: "Fri",
      start: "2026-03-06T10:00",
      end: "2026-03-06T11:00",
      recurrence: { kind: "weekly", days: [5], interval: 1 },
    });
    const one = await save({ title: "One", start: "2026-03-03T09:00", end: "2026-03-03T10:00", done: ["2026-03-03"] });
    await selectionOf([
      [fri, "2026-03-13"],
      [one, "2026-03-03"],
    ]);
    await sel.shiftSelected(1);
    expect(byId(fri.id).exceptions).toEqual(["2026-03-13"]);
    expect(events().find((e) => e.title === "Fri" && e.id !== fri.id)).toMatchObject({
      start: "2026-03-14T10:00",
      recurrence: { kind: "none" },
    });
    expect(byId(one.id)).toMatchObject({ start: "2026-03-04T09:00", done: ["2026-03-04"] });
    expect(ui().selection).toEqual([]);
  });

  it("marks several days of one series done, each taking effect", async () => {
    const s = await series();
    await selectionOf([
      [s, "2026-03-02"],
      [s, "2026-03-04"],
    ]);
    await sel.markSelectedDone();
    expect(byId(s.id).done).toEqual(["2026-03-02", "2026-03-04"]);
  });

  it("moves the whole series of a selected day to another schedule and skips events deleted meanwhile", async () => {
    const work = await f.actions().addSchedule({ name: "Work" });
    const s = await series();
    const gone = await save({ title: "Gone" });
    await selectionOf([
      [s, "2026-03-04"],
      [gone, "2026-03-02"],
    ]);
    await f.actions().deleteEvent(gone.id, true);
    await sel.moveSelectedToSchedule(work.id);
    expect(byId(s.id).scheduleId).toBe(work.id);
    expect(events()).toHaveLength(1);
  });
});
