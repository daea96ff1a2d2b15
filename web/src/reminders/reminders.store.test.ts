// The answers of a reminder go through the real data store: the mark is
// saved, broadcast and undoable like any other edit.
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { removeFakeIpc } from "../platform/testShell";
import { draft, freshStore, type RepositoryEnv, type StoreFixture } from "../store/testStore";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("../store/repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../store/repository")>()),
  getRepository: () => env.repository(),
}));

// The reminders' modules load on first use: on a busy machine that alone can take over a second.
const WAIT = { timeout: 10_000 };

let f: StoreFixture;
beforeEach(async () => {
  f = await freshStore(env);
  await f.actions().init({ seed: false });
});
afterEach(() => removeFakeIpc());

it("a done answer is stored, shown and can be undone from the main window", async () => {
  const { startReminders } = await import("./useReminders");
  const s = await f.actions().addSchedule({ name: "Учёба" });
  const e = await f.actions().saveEvent(draft({ scheduleId: s.id, title: "Лекция" }));
  const stop = startReminders();
  const listen = await vi.waitFor(() => {
    const call = f.ipc.calls.find(
      (c) => c.cmd === "plugin:event|listen" && (c.args as { event: string }).event === "trelvik://notification-action",
    );
    if (!call) throw new Error("not subscribed yet");
    return call.args as { event: string; handler: number };
  }, WAIT);
  f.ipc.dispatch(listen.handler, {
    event: listen.event,
    payload: { action: "done", eventId: e.id, date: "2026-03-02" },
  });
  await vi.waitFor(async () => expect((await f.repo.inner.load()).events[0].done).toEqual(["2026-03-02"]), WAIT);
  await vi.waitFor(() => expect(f.toasts()).toContain("Отмечено пройденным"), WAIT);
  await f.actions().undo();
  expect(f.actions().events[0].done).toEqual([]);
  stop();
});
