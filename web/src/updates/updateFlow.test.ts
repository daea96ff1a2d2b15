import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeStorage } from "../i18n/testStorage";
import { flush, installFakeIpc, removeFakeIpc, type FakeIpc } from "../platform/testShell";
import { programVersion, type DownloadEvent } from "../platform/bridge";

type Flow = typeof import("./updateFlow");
type Ui = typeof import("../ui/uiStore");

// A fake updater component behind the fake IPC: what its check answers and
// which download events it sends before its install answers.
interface FakeUpdater {
  release: { version: string; body?: string; packageManaged?: boolean } | null;
  events: DownloadEvent[];
  installError: string | null;
  installs: number;
  /** Holds the install's answer until released, to overlap a second request. */
  gate: Promise<void> | null;
}

let ipc: FakeIpc;
let updater: FakeUpdater;
let flow: Flow;
let ui: Ui;
let storage: FakeStorage;
let notices: { title: string; body: string; buttons?: string[] }[];

const notify = async (title: string, body: string, labels: { install: string; later: string } | null) => {
  notices.push(labels ? { title, body } : { title, body, buttons: [] });
};
const snackbars = () => ui.uiStore.getState().toasts.map((t) => (t.action ? `${t.text} [${t.action.label}]` : t.text));

beforeEach(async () => {
  vi.resetModules();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  storage = new FakeStorage();
  vi.stubGlobal("localStorage", storage);
  notices = [];
  updater = { release: null, events: [], installError: null, installs: 0, gate: null };
  ipc = installFakeIpc(async (cmd, args) => {
    if (cmd === "plugin:updater|check") return updater.release ? { currentVersion: "1.0.1", ...updater.release } : null;
    if (cmd === "plugin:updater|download_and_install") {
      updater.installs++;
      const channel = (args as { onEvent: number }).onEvent;
      if (updater.gate) await updater.gate;
      for (const e of updater.events) ipc.dispatch(channel, e);
      if (updater.installError) throw updater.installError;
      return null;
    }
    if (cmd === "plugin:process|restart") return new Promise(() => undefined);
    if (cmd === "plugin:app|version") return "1.0.1";
    return null;
  });
  flow = await import("./updateFlow");
  ui = await import("../ui/uiStore");
});

afterEach(() => {
  removeFakeIpc();
  vi.restoreAllMocks();
});

describe("silent check", () => {
  it("shows nothing when the component finds nothing newer", async () => {
    updater.release = null;
    await flow.checkSilently(notify);
    expect(snackbars()).toEqual([]);
    expect(notices).toEqual([]);
  });

  it("shows the snackbar at every check and the notice once per version", async () => {
    updater.release = { version: "1.2.0", body: "Быстрее\nи ещё" };
    await flow.checkSilently(notify);
    await flow.checkSilently(notify);
    expect(snackbars()).toEqual(["Доступна версия 1.2.0 [Обновить]", "Доступна версия 1.2.0 [Обновить]"]);
    expect(notices).toEqual([{ title: "Вышел Trelvik 1.2.0", body: "Быстрее" }]);
    expect(storage.getItem("trelvik.update-notified")).toBe("1.2.0");
    updater.release = { version: "1.3.0" };
    await flow.checkSilently(notify);
    expect(notices.map((n) => n.title)).toEqual(["Вышел Trelvik 1.2.0", "Вышел Trelvik 1.3.0"]);
  });

  it.each([
    ["notes beginning with an empty line", "\n  \nВторая строка"],
    ["no notes", undefined],
    ["blank first line", "   "],
  ])("uses the standard body for %s", async (_name, body) => {
    updater.release = { version: "2.0.0", ...(body === undefined ? {} : { body }) };
    await flow.checkSilently(notify);
    expect(notices[0]?.body).toBe("Обновление поставится за минуту — данные останутся на месте");
  });

  it("swallows a failed check and a failed notice, remembering nothing", async () => {
    ipc.answer = () => Promise.reject("no network");
    await expect(flow.checkSilently(notify)).resolves.toBeUndefined();
    updater.release = { version: "1.2.0" };
    ipc.answer = (cmd) => (cmd === "plugin:updater|check" ? { version: "1.2.0" } : null);
    await flow.checkSilently(() => Promise.reject(new Error("toast window failed")));
    expect(storage.getItem("trelvik.update-notified")).toBeNull();
  });
});

describe("install", () => {
  const started = (contentLength: number | null): DownloadEvent => ({ event: "Started", data: { contentLength } });
  const chunk = (chunkLength: number): DownloadEvent => ({ event: "Progress", data: { chunkLength } });

  it.each([
    [
      "progress in steps of at least 20 %",
      [started(1000), ...Array.from({ length: 10 }, () => chunk(100))],
      [0, 20, 40, 60, 80, 100],
    ],
    ["no content length: stays at 0 %", [started(null), chunk(500), chunk(500)], [0]],
    ["more bytes than announced: no snackbar above 100 %", [started(100), chunk(90), chunk(90), chunk(90)], [0, 90]],
  ])("%s", async (_name, events, percents) => {
    updater.release = { version: "1.2.0" };
    updater.events = events;
    const seen: string[] = [];
    const unsubscribe = ui.uiStore.subscribe((s, before) => {
      if (s.toasts.length > 0 && s.toasts !== before.toasts) seen.push(s.toasts[s.toasts.length - 1]!.text);
    });
    void flow.installPending();
    await vi.waitFor(() => expect(ipc.commands()).toContain("plugin:process|restart"));
    unsubscribe();
    expect(seen).toEqual(percents.map((p) => `Загружаем обновление… ${p}%`));
  });

  it("reports every percentage to the settings row's callback, capped at 100", async () => {
    updater.release = { version: "1.2.0" };
    updater.events = [started(100), chunk(60), chunk(60)];
    const update = await flow.checkForUpdate();
    const seen: number[] = [];
    void update?.install((p) => seen.push(p));
    await vi.waitFor(() => expect(seen).toEqual([60, 100]));
  });

  it("joins an install under way instead of starting a second one", async () => {
    updater.release = { version: "1.2.0" };
    let open!: () => void;
    updater.gate = new Promise((r) => (open = r));
    updater.events = [started(10), chunk(10)];
    const update = await flow.checkForUpdate();
    const a: number[] = [];
    const b: number[] = [];
    void update?.install((p) => a.push(p));
    void update?.install((p) => b.push(p));
    await flush();
    open();
    await vi.waitFor(() => expect(ipc.commands()).toContain("plugin:process|restart"));
    expect(updater.installs).toBe(1);
    expect([a, b]).toEqual([[100], [100]]);
  });

  it.each([
    ["a signature mismatch", "signature does not match the update key"],
    ["an executable the user cannot write", "cannot write beside /usr/bin/trelvik: Permission denied"],
  ])("says that the install failed and why, for %s", async (_name, hostError) => {
    updater.release = { version: "1.2.0" };
    updater.installError = hostError;
    await flow.installPending();
    expect(snackbars()).toEqual(["Загружаем обновление… 0%", `Не удалось установить обновление: ${hostError}`]);
    expect(ipc.commands()).not.toContain("plugin:process|restart");
  });

  it("gives the message of a failure thrown on the page side", async () => {
    ipc.answer = (cmd) =>
      cmd === "plugin:updater|check"
        ? { version: "1.2.0" }
        : cmd === "plugin:updater|download_and_install"
          ? Promise.reject(new Error("download stopped"))
          : null;
    await flow.installPending();
    expect(snackbars()).toContain("Не удалось установить обновление: download stopped");
  });

  it("checks first when nothing is pending, and does nothing when there is no update", async () => {
    await flow.installPending();
    expect(ipc.commands()).toEqual(["plugin:updater|check"]);
    expect(snackbars()).toEqual([]);
  });
});

// The package manager owns the installed files: the program tells of the
// release and where to get it, and never asks the host to install.
describe("a program installed by the package manager", () => {
  beforeEach(() => {
    updater.release = { version: "1.2.0", body: "Быстрее", packageManaged: true };
  });

  it("tells of the new version and says to update with the package manager", async () => {
    await flow.checkSilently(notify);
    expect(snackbars()).toEqual(["Доступна версия 1.2.0 — обновите её через менеджер пакетов"]);
    expect(notices).toEqual([
      {
        title: "Вышел Trelvik 1.2.0",
        body: "Trelvik установлен из пакета — обновите его через менеджер пакетов",
        buttons: [],
      },
    ]);
  });

  it("never installs, from the toast's event or anywhere else", async () => {
    await flow.checkSilently(notify);
    await flow.installPending();
    const update = await flow.checkForUpdate();
    expect(update?.packageManaged).toBe(true);
    expect(ipc.commands()).not.toContain("plugin:updater|download_and_install");
    expect(snackbars().at(-1)).toBe("Доступна версия 1.2.0 — обновите её через менеджер пакетов");
  });
});

describe("outside the desktop shell", () => {
  it("reports version dev and finds nothing", async () => {
    removeFakeIpc();
    expect(await programVersion()).toBe("dev");
    expect(await flow.checkForUpdate()).toBeNull();
  });
});
