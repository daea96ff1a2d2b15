import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, type DataSet } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { removeFakeIpc } from "../platform/testShell";
import { freshStore, type RepositoryEnv, type StoreFixture } from "../store/testStore";
import { backupEnvelope, readBackup } from "./backup";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("../store/repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../store/repository")>()),
  getRepository: () => env.repository(),
}));

const schedule = (id: string, name: string) => ({
  id,
  name,
  color: "#3E63DD",
  icon: "",
  visible: true,
  position: 0,
  createdAt: "2026-01-01T00:00:00.000Z",
});
const dataOf = (name: string, events: number): DataSet => ({
  schedules: [schedule(name, name)],
  events: Array.from({ length: events }, (_, i) => makeEvent({ id: `${name}-${i}`, scheduleId: name })),
  links: [],
  notes: [],
  settings: defaultSettings,
});
const fileOf = (data: DataSet) => JSON.stringify(backupEnvelope(data), null, 2);

let f: StoreFixture;
let restore: typeof import("./backupRestore");

beforeEach(async () => {
  f = await freshStore(env);
  restore = await import("./backupRestore");
  await f.actions().init({ seed: false });
  await f.actions().restore(dataOf("before", 2));
});
afterEach(() => {
  removeFakeIpc();
  vi.restoreAllMocks();
});

/** Runs a restore of the text, answering the question with `answer` once it is asked. */
async function run(text: string | null, answer = true): Promise<void> {
  let settled = false;
  const done = restore
    .restoreFromFile({ ...restore.restoreSteps, pickText: async () => text })
    .finally(() => (settled = true));
  await vi.waitFor(() => {
    const asked = f.ui.uiStore.getState().confirm;
    if (asked) asked.resolve(answer);
    else if (!settled) throw new Error("not asked yet");
  });
  await done;
}

const safetyCopies = () =>
  f.ipc.calls.filter((c) => c.cmd === "write_backup").map((c) => c.args as { date: string; content: string });

describe("restoreFromFile", () => {
  it("asks with the rebuilt numbers, keeps a safety copy of the current data, then replaces it", async () => {
    const asked: string[] = [];
    const unsubscribe = f.ui.uiStore.subscribe(
      (s) => s.confirm && asked.push(`${s.confirm.title} | ${s.confirm.text} | ${s.confirm.ok} ${s.confirm.danger}`),
    );
    await run(fileOf(dataOf("file", 3)));
    unsubscribe();
    expect(asked[0]).toBe(
      "Восстановить из бэкапа? | Текущие данные будут заменены: 1 расписание, 3 события. Перед заменой сохранится бэкап текущего состояния. | Заменить true",
    );
    const [copy] = safetyCopies();
    expect(copy.date).toMatch(/^\d{4}-\d{2}-\d{2}-\d{6}$/);
    expect(readBackup(copy.content).events.map((e) => e.id)).toEqual(["before-0", "before-1"]);
    expect(f.actions().events.map((e) => e.id)).toEqual(["file-0", "file-1", "file-2"]);
    expect((await f.repo.inner.load()).schedules.map((s) => s.name)).toEqual(["file"]);
    expect(f.toasts()).toEqual(["Данные восстановлены"]);
  });

  it("restoring twice keeps the state before each restore in a copy of its own", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 9, 27, 10, 0, 0));
    await run(fileOf(dataOf("first", 1)));
    vi.setSystemTime(new Date(2026, 9, 27, 10, 0, 1));
    await run(fileOf(dataOf("second", 1)));
    vi.useRealTimers();
    const copies = safetyCopies();
    expect(copies.map((c) => readBackup(c.content).schedules[0].name)).toEqual(["before", "first"]);
    expect(new Set(copies.map((c) => c.date)).size).toBe(2);
  });

  it.each([
    ["nothing chosen", null, []],
    ["an empty file", "", []],
    ["text that is not JSON", "{", ["Файл не похож на JSON"]],
    [
      "a backup of a newer version",
      JSON.stringify({ ...backupEnvelope(dataOf("x", 1)), version: 2 }),
      ["Бэкап из более новой версии приложения"],
    ],
  ])("leaves the data alone for %s", async (_case, text, toasts) => {
    await run(text);
    expect(f.toasts()).toEqual(toasts);
    expect(f.ui.uiStore.getState().confirm).toBeNull();
    expect(safetyCopies()).toEqual([]);
    expect(f.actions().schedules.map((s) => s.name)).toEqual(["before"]);
  });

  it("replaces nothing when the question is declined or the safety copy fails", async () => {
    await run(fileOf(dataOf("file", 1)), false);
    expect(safetyCopies()).toEqual([]);
    f.ipc.answer = (cmd) => {
      if (cmd === "write_backup") throw new Error("No space left on device");
      return null;
    };
    await run(fileOf(dataOf("file", 1)));
    expect(f.toasts()).toEqual(["No space left on device"]);
    expect(f.actions().schedules.map((s) => s.name)).toEqual(["before"]);
    expect((await f.repo.inner.load()).schedules.map((s) => s.name)).toEqual(["before"]);
  });
});
