import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uiText } from "../i18n/language";
import { FakeStorage } from "../i18n/testStorage";
import { defaultSettings, type DataSet } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { installFakeIpc, removeFakeIpc, type FakeIpc } from "../platform/testShell";
import { TestRepository } from "../store/testRepository";
import { backupEnvelope } from "./backup";
import { applyPendingRestore, PENDING_RESTORE_KEY, requestPendingRestore } from "./backupRecovery";

const schedule = {
  id: "s1",
  name: "Работа",
  color: "#3E63DD",
  icon: "",
  visible: true,
  position: 0,
  createdAt: "2026-01-01T00:00:00.000Z",
};
const backup: DataSet = {
  schedules: [schedule],
  events: [makeEvent({ id: "e1", scheduleId: "s1", title: "Из бэкапа" })],
  links: [],
  notes: [],
  settings: { ...defaultSettings, theme: "dark" },
};
const backupText = JSON.stringify(backupEnvelope(backup));

let storage: FakeStorage;
let repo: TestRepository;
let ipc: FakeIpc;
// Answers of the host by command; a function answers per call, an Error rejects.
let host: Record<string, unknown>;

beforeEach(() => {
  storage = new FakeStorage();
  vi.stubGlobal("localStorage", storage);
  repo = new TestRepository();
  host = {};
  ipc = installFakeIpc((cmd) => {
    const answer = host[cmd];
    if (answer instanceof Error) throw answer;
    return answer ?? null;
  });
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  removeFakeIpc();
  vi.restoreAllMocks();
});

describe("applyPendingRestore", () => {
  it("writes the pending backup into a new database and removes the key", async () => {
    storage.items.set(PENDING_RESTORE_KEY, "trelvik-2026-10-27.json");
    host.read_backup = backupText;
    expect(await applyPendingRestore(repo)).toBe(true);
    expect(ipc.calls.find((c) => c.cmd === "read_backup")?.args).toEqual({ name: "trelvik-2026-10-27.json" });
    expect(await repo.inner.load()).toEqual(backup);
    expect(repo.log).toEqual(["replaceAll"]);
    expect(storage.items.has(PENDING_RESTORE_KEY)).toBe(false);
  });

  it("answers false and writes nothing without a key, outside the shell or when storage fails", async () => {
    expect(await applyPendingRestore(repo)).toBe(false);
    expect(ipc.calls).toEqual([]);

    storage.items.set(PENDING_RESTORE_KEY, "trelvik-2026-10-27.json");
    removeFakeIpc();
    vi.stubGlobal("localStorage", storage);
    expect(await applyPendingRestore(repo)).toBe(false);
    expect(storage.items.has(PENDING_RESTORE_KEY)).toBe(false);

    storage.items.set(PENDING_RESTORE_KEY, "trelvik-2026-10-27.json");
    storage.refuseReads = true;
    expect(await applyPendingRestore(repo)).toBe(false);
    expect(repo.log).toEqual([]);
  });

  it("drops the restore when the database already holds data", async () => {
    await repo.inner.saveSchedules([{ ...schedule, id: "mine", name: "Своё" }]);
    storage.items.set(PENDING_RESTORE_KEY, "trelvik-2026-10-27.json");
    host.read_backup = backupText;
    expect(await applyPendingRestore(repo)).toBe(false);
    expect((await repo.inner.load()).schedules.map((s) => s.name)).toEqual(["Своё"]);
    expect(ipc.commands()).not.toContain("read_backup");
    expect(storage.items.has(PENDING_RESTORE_KEY)).toBe(false);
  });

  it.each([
    ["a missing backup", new Error("No such file or directory"), "No such file or directory"],
    ["a file that is not a backup", '{"format":"other"}', uiText.backup.notOurs],
  ])("rejects on %s, tried once: the key is gone and nothing is written", async (_case, answer, message) => {
    storage.items.set(PENDING_RESTORE_KEY, "trelvik-2026-10-27.json");
    host.read_backup = answer;
    await expect(applyPendingRestore(repo)).rejects.toThrow(message);
    expect(storage.items.has(PENDING_RESTORE_KEY)).toBe(false);
    expect(repo.log).toEqual([]);
  });
});

describe("requestPendingRestore", () => {
  it("keeps the choice, sets the database aside, then restarts", async () => {
    await requestPendingRestore("trelvik-2026-10-27.json");
    expect(storage.items.get(PENDING_RESTORE_KEY)).toBe("trelvik-2026-10-27.json");
    expect(ipc.commands()).toEqual(["quarantine_db", "restart"]);
  });

  it("clears an earlier choice for a start with an empty database", async () => {
    storage.items.set(PENDING_RESTORE_KEY, "trelvik-2026-10-26.json");
    await requestPendingRestore(null);
    expect(storage.items.has(PENDING_RESTORE_KEY)).toBe(false);
  });

  it("does not restart after a failed set-aside, and passes the failure on", async () => {
    host.quarantine_db = new Error("cannot rename trelvik.db: Permission denied");
    await expect(requestPendingRestore("trelvik-2026-10-27.json")).rejects.toThrow("Permission denied");
    expect(ipc.commands()).toEqual(["quarantine_db"]);
  });

  it("still sets aside and restarts when storage refuses the choice", async () => {
    storage.refuseWrites = true;
    await requestPendingRestore("trelvik-2026-10-27.json");
    expect(ipc.commands()).toEqual(["quarantine_db", "restart"]);
  });
});
