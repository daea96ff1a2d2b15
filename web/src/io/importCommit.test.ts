import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { fileNameOf } from "../platform/desktopPlatform";
import { removeFakeIpc } from "../platform/testShell";
import { freshStore, type RepositoryEnv, type StoreFixture } from "../store/testStore";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("../store/repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../store/repository")>()),
  getRepository: () => env.repository(),
}));

beforeAll(() => requireTimeZone(TEST_ZONE));

let f: StoreFixture;
let commit: typeof import("./importCommit");
let source: typeof import("./importSource");

beforeEach(async () => {
  f = await freshStore(env);
  commit = await import("./importCommit");
  source = await import("./importSource");
  await f.actions().init({ seed: false });
});
afterEach(() => removeFakeIpc());

const TABLE = [
  ["Дата", "Начало", "Тема"],
  ["27.10.2026", "09:00", "Лекция"],
  ["28.10.2026", "10:00", "Семинар"],
];
const table = () => ({ kind: "table" as const, table: TABLE, name: "Пары" });
const settings = { roles: ["date", "start", "title"] as const, hasHeader: true, durationMin: 90 };
const preview = (target: string) =>
  source.wizardPreview(table(), { ...settings, roles: [...settings.roles], target }, f.actions().events);

describe("commitImport", () => {
  it("creates the new schedule, adds the drafts as one undo step and opens their week", async () => {
    const moved = await commit.commitImport({
      classification: preview(source.NEW_SCHEDULE).classification,
      target: source.NEW_SCHEDULE,
      newScheduleName: "  Пары ",
      applyUpdates: true,
    });
    expect(moved).toBe(true);
    const [schedule] = f.actions().schedules;
    expect(schedule.name).toBe("Пары");
    expect(f.actions().events.map((e) => [e.title, e.start, e.end, e.scheduleId])).toEqual([
      ["Лекция", "2026-10-27T09:00", "2026-10-27T10:30", schedule.id],
      ["Семинар", "2026-10-28T10:00", "2026-10-28T11:30", schedule.id],
    ]);
    expect(f.toasts()).toContain("Добавлено 2 события");
    expect(f.ui.uiStore.getState().view).toBe("week");
    expect(f.ui.uiStore.getState().cursor.getDate()).toBe(27);
    // One undo takes the events back, the schedule stays (its own step).
    await f.actions().undo();
    expect([f.actions().events.length, f.actions().schedules.length]).toEqual([0, 1]);
  });

  it("a second import adds nothing and creates no second schedule", async () => {
    await commit.commitImport({
      classification: preview(source.NEW_SCHEDULE).classification,
      target: source.NEW_SCHEDULE,
      newScheduleName: "Пары",
      applyUpdates: true,
    });
    const again = preview(source.NEW_SCHEDULE).classification;
    expect([again.fresh.length, again.duplicates.length]).toEqual([0, 2]);
    const moved = await commit.commitImport({
      classification: again,
      target: source.NEW_SCHEDULE,
      newScheduleName: "Пары",
      applyUpdates: true,
    });
    expect(moved).toBe(false);
    expect(f.actions().schedules).toHaveLength(1);
    expect(f.toasts().at(-1)).toBe("Нечего импортировать — все события уже есть");
  });

  it("applies updates only while asked to", async () => {
    const scheduleId = (await f.actions().addSchedule({ name: "Учёба" })).id;
    await commit.commitImport({
      classification: preview(scheduleId).classification,
      target: scheduleId,
      newScheduleName: "",
      applyUpdates: true,
    });
    const lecture = f.actions().events[0];
    await f.actions().commitEvents([{ ...lecture, start: "2026-10-27T12:00", end: "2026-10-27T13:00" }]);
    const { classification } = preview(scheduleId);
    expect(classification.updates.map((u) => u.before.id)).toEqual([lecture.id]);
    await commit.commitImport({ classification, target: scheduleId, newScheduleName: "", applyUpdates: false });
    expect(f.actions().events[0].start).toBe("2026-10-27T12:00");
    await commit.commitImport({ classification, target: scheduleId, newScheduleName: "", applyUpdates: true });
    expect(f.actions().events[0]).toMatchObject({ id: lecture.id, start: "2026-10-27T09:00" });
    expect(f.toasts().at(-1)).toBe("Обновлено 1 событие");
  });

  it("shows the save failure, not the success note, when the events cannot be written", async () => {
    f.repo.failures.set("saveEvents", new Error("disk full"));
    await commit.commitImport({
      classification: preview(source.NEW_SCHEDULE).classification,
      target: source.NEW_SCHEDULE,
      newScheduleName: "Пары",
      applyUpdates: true,
    });
    expect(f.toasts()).toContain("Не удалось сохранить: disk full");
    expect(f.toasts().some((t) => t.startsWith("Добавлено"))).toBe(false);
  });
});

describe("wizardPreview", () => {
  it("warns about a missing title or date column and parses nothing then", () => {
    const noTitle = source.wizardPreview(table(), { ...settings, roles: ["date", "start", "skip"], target: "x" }, []);
    const noDate = source.wizardPreview(table(), { ...settings, roles: ["skip", "skip", "title"], target: "x" }, []);
    expect([noTitle.warning, noTitle.drafts.length, noDate.warning, noDate.drafts.length]).toEqual([
      "noTitleCol",
      0,
      "noDateCol",
      0,
    ]);
  });

  it("gives a role to one column only", () => {
    expect(source.withRole(["date", "start", "title"], 2, "date")).toEqual(["skip", "start", "date"]);
    expect(source.withRole(["date", "skip", "skip"], 0, "skip")).toEqual(["skip", "skip", "skip"]);
  });
});

describe("fileSource", () => {
  const bytes = (text: string) => new TextEncoder().encode(text);
  it.each<[string, "csv" | "ics", string, string]>([
    ["C:\\Users\\a\\Пары.CSV", "csv", "Дата;Тема\n27.10.2026;Лекция", "Пары"],
    ["/home/a/plan.v2.txt", "csv", "Дата\tТема", "plan.v2"],
    ["/home/a/cal.ics", "ics", "BEGIN:VCALENDAR\nEND:VCALENDAR", "cal"],
    ["/home/a/cal.ICS", "ics", "BEGIN:VCALENDAR\nX-WR-CALNAME:\nEND:VCALENDAR", ""],
    ["/home/a/cal.ics", "ics", "X-WR-CALNAME:Работа\n", "Работа"],
  ])("%s as %s is named %j", async (path, kind, text, name) => {
    expect((await source.fileSource(kind, fileNameOf(path), bytes(text))).name).toBe(name);
  });
});
