import { afterEach, describe, expect, it } from "vitest";
import { defaultSettings, type DataSet } from "../model/records";
import { installFakeIpc, removeFakeIpc } from "../platform/testShell";
import { readBackup } from "./backup";
import {
  backupName,
  ensureTodaysBackup,
  lastBackup,
  listBackups,
  readBackupFile,
  writeSafetyCopy,
} from "./backupCommands";

const data: DataSet = { schedules: [], events: [], links: [], notes: [], settings: defaultSettings };

afterEach(removeFakeIpc);

describe("backup commands", () => {
  it("answer neutral values outside the shell", async () => {
    expect(await lastBackup()).toBeNull();
    expect(await listBackups()).toEqual([]);
    expect(await readBackupFile("trelvik-2026-10-27.json")).toBeNull();
    expect(await writeSafetyCopy(data)).toBeNull();
  });

  it("name the safety copy apart from the day's backup, sorting just below it", async () => {
    const ipc = installFakeIpc((cmd, args) =>
      cmd === "last_backup" ? null : `/data/backups/${backupName((args as { date: string }).date)}`,
    );
    const now = new Date(2026, 9, 27, 14, 5, 1);
    await ensureTodaysBackup(now, () => data);
    await writeSafetyCopy(data, now);
    const [daily, safety] = ipc.calls
      .filter((c) => c.cmd === "write_backup")
      .map((c) => c.args as { date: string; content: string });
    expect(daily.date).toBe("2026-10-27");
    expect(safety.date).toBe("2026-10-27-140501");
    const names = [backupName("2026-10-26"), backupName(safety.date), backupName(daily.date)];
    expect([...names].sort()).toEqual(names);
    expect(readBackup(safety.content)).toEqual(data);
    expect(safety.content).not.toContain("\n");
  });

  it("writes today's backup only when the greatest one is not today's, and passes a failed write on", async () => {
    const now = new Date(2026, 9, 27, 14, 5, 1);
    let last = "trelvik-2026-10-26.json";
    const ipc = installFakeIpc((cmd) => {
      if (cmd === "last_backup") return last;
      throw new Error("disk full");
    });
    await expect(ensureTodaysBackup(now, () => data)).rejects.toThrow("disk full");
    last = "trelvik-2026-10-27.json";
    await ensureTodaysBackup(now, () => data);
    expect(ipc.commands()).toEqual(["last_backup", "write_backup", "last_backup"]);
  });
});
