import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings } from "../model/records";
import { removeFakeIpc } from "../platform/testShell";
import { DatabaseOpenError } from "./repository";
import { draft, freshStore, type RepositoryEnv, type StoreFixture } from "./testStore";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("./repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./repository")>()),
  getRepository: () => env.repository(),
}));

let f: StoreFixture;
beforeEach(async () => {
  f = await freshStore(env);
});
afterEach(() => {
  vi.useRealTimers();
  removeFakeIpc();
});

describe("init", () => {
  it("seeds the first start of the main window and loads the sample", async () => {
    await f.data.initDataStore();
    const s = f.actions();
    expect([s.ready, s.error]).toEqual([true, null]);
    expect(s.schedules.map((x) => x.name)).toEqual(["Обучение"]);
    expect(s.events).toHaveLength(13);
    expect(s.links).toHaveLength(3);
    expect(f.repo.log.map((l) => l.split(" ")[0])).toEqual([
      "saveSchedules",
      "saveEvents",
      "saveLinks",
      "saveSettings",
    ]);
    expect((await f.repo.inner.load()).settings).toEqual(defaultSettings);
    expect(f.storage.items.get("trelvik.seeded")).toBe("1");
    expect(f.data.undoHistory.canUndo).toBe(false);
    // The first broadcast seen is that of the next edit: seeding sends none.
    await s.updateSettings({ theme: "dark" });
    await vi.waitFor(() => expect(f.broadcasts()).toBe(1));
  });

  it.each([
    ["the widget (no seeding)", false, {}, []],
    ["a start after the first", true, { "trelvik.seeded": "1" }, []],
  ])("does not seed %s", async (_what, seed, stored, expected) => {
    for (const [k, v] of Object.entries(stored)) f.storage.items.set(k, v);
    await f.actions().init({ seed });
    expect(f.actions().schedules).toEqual(expected);
    expect(f.repo.log).toEqual([]);
    expect(f.actions().ready).toBe(true);
  });

  it("does not seed when the database already holds events, or when storage cannot be read", async () => {
    await f.repo.inner.saveEvents([{ ...draft(), id: "e1", createdAt: "t", updatedAt: "t" }]);
    await f.data.initDataStore();
    expect(f.actions().schedules).toEqual([]);
    expect(f.actions().events).toHaveLength(1);

    f = await freshStore(env);
    f.storage.refuseReads = true;
    await f.data.initDataStore();
    expect(f.actions().events).toEqual([]);
  });

  it("runs once per page: later calls get the first call's promise", async () => {
    const first = f.actions().init({ seed: false });
    const second = f.actions().init({ seed: true });
    expect(second).toBe(first);
    await second;
    expect(f.actions().schedules).toEqual([]);
    expect(f.repo.loads).toBe(1);
  });

  it("ends ready with the error of a database that cannot be opened", async () => {
    env.repository = () => Promise.reject(new DatabaseOpenError("*** in database main ***; Page 7: bad"));
    await f.data.initDataStore();
    const s = f.actions();
    expect([s.ready, s.error]).toEqual([true, "*** in database main ***; Page 7: bad"]);
    expect(s.schedules).toEqual([]);
    expect(s.settings).toEqual(defaultSettings);
    // Every later write reports the failure.
    await s.addSchedule();
    expect(f.toasts()).toEqual(["Не удалось сохранить: *** in database main ***; Page 7: bad"]);
  });

  it("fails without marking the first run when seeding fails half way", async () => {
    f.repo.failures.set("saveLinks", "disk I/O error");
    await f.data.initDataStore();
    expect(f.actions().error).toBe("disk I/O error");
    expect(f.storage.items.has("trelvik.seeded")).toBe(false);
  });

  it("applies a pending restore before loading and reports it 600 ms after", async () => {
    vi.useFakeTimers();
    const seen: string[] = [];
    await f.data.initDataStore({
      applyPendingRestore: async (repository) => {
        seen.push(`restore before ${f.repo.loads} loads`);
        await repository.saveSchedules([
          { id: "r", name: "Restored", color: "#000000", icon: "", visible: true, position: 0, createdAt: "t" },
        ]);
        return true;
      },
    });
    expect(seen).toEqual(["restore before 0 loads"]);
    expect(f.actions().schedules.map((s) => s.name)).toEqual(["Restored"]);
    vi.advanceTimersByTime(599);
    expect(f.toasts()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(f.toasts()).toEqual(["Данные восстановлены из автобэкапа"]);
  });

  it("goes on as if nothing was restored when the pending restore fails, and says so", async () => {
    vi.useFakeTimers();
    await f.data.initDataStore({ applyPendingRestore: () => Promise.reject("no such backup") });
    vi.advanceTimersByTime(1000);
    expect([f.actions().ready, f.actions().error]).toEqual([true, null]);
    expect(f.actions().events).toHaveLength(13);
    expect(f.toasts()).toEqual(["Не удалось восстановить автобэкап: no such backup"]);
  });
});

describe("reload", () => {
  it("replaces the records and keeps ready and error; a failed load changes nothing", async () => {
    await f.actions().init({ seed: false });
    await f.repo.inner.saveEvents([{ ...draft(), id: "x", createdAt: "t", updatedAt: "t" }]);
    await f.actions().reload();
    expect(f.actions().events.map((e) => e.id)).toEqual(["x"]);
    const before = f.actions();
    f.repo.load = () => Promise.reject("database is locked");
    await expect(f.actions().reload()).rejects.toBe("database is locked");
    expect(f.actions()).toBe(before);
  });
});
