import { describe, expect, it } from "vitest";
import { FakeStorage } from "../i18n/testStorage";
import { defaultSettings } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { PREVIEW_STORAGE_KEY, createPreviewRepository } from "./previewRepository";

const schedule = { id: "s1", name: "A", color: "#8E4EC6", icon: "", visible: true, position: 0, createdAt: "t" };
const link = { id: "l1", title: "L", url: "https://l", scheduleId: "s1", position: 0, createdAt: "t" };
const note = { id: "n1", title: "N", scheduleId: "s1", content: "", createdAt: "a", updatedAt: "b" };

function stored(storage: FakeStorage) {
  return JSON.parse(storage.items.get(PREVIEW_STORAGE_KEY) ?? "null");
}

describe("preview repository", () => {
  it.each([
    ["nothing stored", null],
    ["text that is not JSON", "{oops"],
    ["JSON that is not an object", "[1,2]"],
  ])("starts empty with the default settings from %s", async (_what, text) => {
    const storage = new FakeStorage(text === null ? {} : { [PREVIEW_STORAGE_KEY]: text });
    expect(await createPreviewRepository(storage).load()).toEqual({
      schedules: [],
      events: [],
      links: [],
      notes: [],
      settings: defaultSettings,
    });
  });

  it("fills in what an older stored data set lacks", async () => {
    const { done: _d, summaries: _s, remindMin: _r, ...oldEvent } = makeEvent();
    const storage = new FakeStorage({
      [PREVIEW_STORAGE_KEY]: JSON.stringify({
        schedules: [schedule],
        events: [oldEvent],
        settings: { theme: "dark", weekStart: "x", extra: 1 },
      }),
    });
    const data = await createPreviewRepository(storage).load();
    expect(data.events[0]).toMatchObject({ done: [], summaries: {}, remindMin: null });
    expect(data.links).toEqual([]);
    expect(data.notes).toEqual([]);
    expect(data.settings).toMatchObject({ ...defaultSettings, theme: "dark", weekStart: 1 });
  });

  it("merges saves by id in place and mirrors every change to storage", async () => {
    const storage = new FakeStorage();
    const repo = createPreviewRepository(storage);
    await repo.saveEvents([makeEvent({ id: "a" }), makeEvent({ id: "b" })]);
    await repo.saveEvents([makeEvent({ id: "a", title: "changed" }), makeEvent({ id: "c" })]);
    expect(stored(storage).events.map((e: { id: string; title: string }) => `${e.id}:${e.title}`)).toEqual([
      "a:changed",
      "b:Event",
      "c:Event",
    ]);
    await repo.deleteEvents(["b"]);
    expect((await repo.load()).events.map((e) => e.id)).toEqual(["a", "c"]);
  });

  it("deletes a schedule with its events, unassigns its links and keeps its notes", async () => {
    const repo = createPreviewRepository(new FakeStorage());
    await repo.replaceAll({
      schedules: [schedule],
      events: [makeEvent()],
      links: [link],
      notes: [note],
      settings: defaultSettings,
    });
    await repo.deleteSchedule("s1");
    const data = await repo.load();
    expect(data.schedules).toEqual([]);
    expect(data.events).toEqual([]);
    expect(data.links).toEqual([{ ...link, scheduleId: null }]);
    expect(data.notes).toEqual([note]);
  });

  it("answers copies, so a caller cannot change what is stored", async () => {
    const repo = createPreviewRepository(new FakeStorage());
    const events = [makeEvent()];
    await repo.saveEvents(events);
    const first = await repo.load();
    (first.events as unknown as { title: string }[])[0].title = "mutated";
    (events[0] as unknown as { title: string }).title = "mutated too";
    expect((await repo.load()).events[0].title).toBe("Event");
  });

  it("keeps working when storage refuses to write or to read", async () => {
    const storage = new FakeStorage();
    storage.refuseWrites = true;
    const repo = createPreviewRepository(storage);
    await repo.saveSettings({ ...defaultSettings, theme: "light" });
    expect((await repo.load()).settings.theme).toBe("light");
    storage.refuseReads = true;
    expect((await createPreviewRepository(storage).load()).schedules).toEqual([]);
  });
});
