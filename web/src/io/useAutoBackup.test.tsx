// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings } from "../model/records";
import { makeEvent } from "../model/testEvents";
import { flush, installFakeIpc, removeFakeIpc, type FakeIpc } from "../platform/testShell";
import { dataStore } from "../store/dataStore";
import { cleanup, render } from "../ui/testRender";
import { readBackup } from "./backup";
import { AUTO_BACKUP_INTERVAL_MS, useAutoBackup } from "./useAutoBackup";

function Probe() {
  useAutoBackup();
  return null;
}

let ipc: FakeIpc;
let last: string | null;
const writes = () =>
  ipc.calls.filter((c) => c.cmd === "write_backup").map((c) => c.args as { date: string; content: string });

beforeEach(() => {
  // Only the clock and the hourly timer are faked; promises settle on real time.
  vi.useFakeTimers({ toFake: ["Date", "setInterval", "clearInterval"] });
  vi.setSystemTime(new Date(2026, 9, 27, 9, 30));
  last = null;
  ipc = installFakeIpc((cmd, args) => {
    if (cmd === "last_backup") return last;
    if (cmd === "write_backup") last = `trelvik-${(args as { date: string }).date}.json`;
    return null;
  });
  const schedule = { id: "s1", name: "Работа", color: "#3E63DD", icon: "", visible: true, position: 0, createdAt: "t" };
  dataStore.setState({
    schedules: [schedule],
    events: [makeEvent({ scheduleId: "s1" })],
    settings: defaultSettings,
    ready: true,
    error: null,
  });
});
afterEach(() => {
  cleanup();
  removeFakeIpc();
  vi.useRealTimers();
});

/** Lets every check started so far reach the host and finish. */
async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await act(flush);
}

async function passHours(hours: number): Promise<void> {
  for (let i = 0; i < hours; i++) {
    await act(async () => vi.advanceTimersByTime(AUTO_BACKUP_INTERVAL_MS));
    await settle();
  }
}

describe("useAutoBackup", () => {
  it("writes today's backup at once, then nothing more that day, and the next day's on the first check after midnight", async () => {
    render(<Probe />);
    await settle();
    expect(writes().map((w) => w.date)).toEqual(["2026-10-27"]);
    expect(readBackup(writes()[0].content).events).toHaveLength(1);
    expect(writes()[0].content).not.toContain("\n");
    await passHours(14); // 23:30
    expect(writes()).toHaveLength(1);
    await passHours(1);
    expect(writes().map((w) => w.date)).toEqual(["2026-10-27", "2026-10-28"]);
  });

  it("writes again at every check while the greatest name is not today's", async () => {
    last = "trelvik-notes.json";
    ipc.answer = (cmd) => (cmd === "last_backup" ? last : null);
    render(<Probe />);
    await passHours(2);
    expect(writes().map((w) => w.date)).toEqual(["2026-10-27", "2026-10-27", "2026-10-27"]);
  });

  it("writes no backup while the database could not be opened, whatever the hour", async () => {
    dataStore.setState({ schedules: [], events: [], error: "file is not a database" });
    render(<Probe />);
    await passHours(25);
    expect(ipc.commands()).toEqual([]);
  });

  it("stops its checks when the window's root unmounts, and takes a failed write as a miss to retry", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    ipc.answer = (cmd) => {
      if (cmd === "write_backup") throw new Error("disk full");
      if (cmd === "last_backup") throw new Error("no data folder");
      return null;
    };
    const view = render(<Probe />);
    await passHours(1);
    expect(ipc.commands().filter((c) => c === "write_backup")).toHaveLength(2);
    expect(errors).toHaveBeenCalledTimes(2);
    view.unmount();
    await passHours(3);
    expect(ipc.commands().filter((c) => c === "write_backup")).toHaveLength(2);
  });
});
