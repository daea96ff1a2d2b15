// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeStorage } from "../../i18n/testStorage";
import { flush, installFakeIpc, removeFakeIpc, type FakeIpc } from "../../platform/testShell";
import { TooltipProvider } from "../../ui/kit/Tooltip";
import { cleanup, click, render } from "../../ui/testRender";
import RecoveryScreen from "./RecoveryScreen";

const names = (...days: number[]) => days.map((d) => `trelvik-2026-10-${String(d).padStart(2, "0")}.json`);

let ipc: FakeIpc;
let storage: FakeStorage;
// Host answers by command; an Error rejects the call.
let host: Record<string, unknown>;

beforeEach(() => {
  host = {};
  storage = new FakeStorage();
  vi.stubGlobal("localStorage", storage);
  ipc = installFakeIpc((cmd) => {
    const answer = host[cmd];
    if (answer instanceof Error) throw answer;
    return answer ?? null;
  });
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  removeFakeIpc();
  vi.restoreAllMocks();
});

async function show(): Promise<HTMLElement> {
  const view = render(
    <TooltipProvider>
      <RecoveryScreen error="file is not a database" />
    </TooltipProvider>,
  );
  for (let i = 0; i < 5; i++) await act(flush);
  return view.container;
}

const buttons = (root: HTMLElement) => [...root.querySelectorAll("button")].map((b) => b.textContent?.trim() ?? "");

describe("RecoveryScreen", () => {
  it.each([
    [
      "seven backups: the newest first, then the next three",
      names(27, 26, 25, 24, 23, 22, 21),
      [
        "Восстановить из бэкапа от 27 октября 2026",
        "Бэкап от 26 октября 2026",
        "Бэкап от 25 октября 2026",
        "Бэкап от 24 октября 2026",
      ],
    ],
    ["two backups", names(27, 26), ["Восстановить из бэкапа от 27 октября 2026", "Бэкап от 26 октября 2026"]],
    [
      "a name without a date shows itself",
      ["trelvik-notes.json", ...names(3)],
      ["Восстановить из бэкапа от trelvik-notes.json", "Бэкап от 3 октября 2026"],
    ],
  ])("offers %s", async (_case, list, offered) => {
    host.list_backups = list;
    const root = await show();
    expect(buttons(root)).toEqual([...offered, "Начать с пустой базы", "Показать папку с данными"]);
    expect(root.textContent).not.toContain("Автобэкапов нет");
    expect(root.querySelector("[data-testid=recovery-error]")?.textContent).toBe("file is not a database");
  });

  it("says there are no backups for an empty list, and nothing when the list cannot be had", async () => {
    host.list_backups = [];
    let root = await show();
    expect(root.textContent).toContain("Автобэкапов нет.");
    expect(buttons(root)).toEqual(["Начать с пустой базы", "Показать папку с данными"]);
    cleanup();

    host.list_backups = new Error("cannot determine the data folder");
    root = await show();
    expect(root.textContent).not.toContain("Автобэкапов нет.");
    expect(buttons(root)).toEqual(["Начать с пустой базы", "Показать папку с данными"]);
  });

  it("remembers the chosen backup, sets the database aside and restarts; a second choice is not possible meanwhile", async () => {
    host.list_backups = names(27, 26);
    let restarted!: () => void;
    ipc.answer = (cmd) => {
      if (cmd === "list_backups") return host.list_backups;
      if (cmd === "restart") return new Promise<void>((r) => (restarted = r)); // never answers in truth
      return "trelvik.corrupt-1.db";
    };
    const root = await show();
    click(root.querySelectorAll("button")[1]);
    for (let i = 0; i < 5; i++) await act(flush);
    expect(storage.items.get("trelvik.pending-restore")).toBe("trelvik-2026-10-26.json");
    expect(ipc.commands()).toEqual(["list_backups", "quarantine_db", "restart"]);
    const states = [...root.querySelectorAll("button")].map((b) => b.disabled);
    expect(states).toEqual([true, true, true, false]); // the folder button stays
    restarted();
  });

  it("starts empty by clearing an earlier choice, and gives the buttons back when the set-aside fails", async () => {
    host.list_backups = names(27);
    host.quarantine_db = new Error("Permission denied");
    storage.items.set("trelvik.pending-restore", "trelvik-2026-10-01.json");
    const root = await show();
    click([...root.querySelectorAll("button")].find((b) => b.textContent === "Начать с пустой базы")!);
    for (let i = 0; i < 5; i++) await act(flush);
    expect(storage.items.has("trelvik.pending-restore")).toBe(false);
    expect(ipc.commands()).toEqual(["list_backups", "quarantine_db"]);
    expect([...root.querySelectorAll("button")].every((b) => !b.disabled)).toBe(true);
  });
});
