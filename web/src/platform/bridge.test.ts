// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import * as bridge from "./bridge";
import { browserPlatform } from "./browserPlatform";
import { desktopPlatform } from "./desktopPlatform";
import type { Platform } from "./platform";
import { flush, installFakeIpc, removeFakeIpc, type FakeIpc } from "./testShell";

afterEach(() => {
  removeFakeIpc();
  vi.restoreAllMocks();
});

describe("outside the desktop shell", () => {
  it("answers neutral values", async () => {
    expect(bridge.platform()).toBe(browserPlatform);
    expect(bridge.framelessWindow()).toBe(false);
    expect(bridge.sqlComponent()).toBeNull();
    expect(bridge.updater()).toBeNull();
    expect(await bridge.programVersion()).toBe("dev");
    expect(await bridge.invoke("list_backups")).toBeNull();
    expect(await bridge.invoke("launched_hidden", { any: 1 })).toBeNull();
    expect(await bridge.currentWindow()).toBeNull();
    expect(await bridge.setAutostart(false)).toBe(false);
    expect(await bridge.setAutostart(true)).toBe(true);
    expect(await bridge.registerGlobalShortcut("Ctrl+Alt+S")).toBe(true);
    await expect(bridge.revealDataFolder()).resolves.toBeUndefined();
    await expect(bridge.emitDataChanged()).resolves.toBeUndefined();
  });

  it("subscribes nobody to data changes", async () => {
    const callback = vi.fn();
    const unsubscribe = await bridge.onDataChanged(callback);
    expect(() => unsubscribe()).not.toThrow();
    expect(callback).not.toHaveBeenCalled();
  });

  it("refuses what only the desktop can do", async () => {
    await expect(bridge.autostartEnabled()).rejects.toThrow("desktop shell");
    const notice = { title: "t", body: "b", eventId: "e", date: "2026-03-02", doneLabel: "d", snoozeLabel: "s" };
    await expect(bridge.notifyWithActions(notice)).rejects.toThrow("desktop shell");
    await expect(bridge.showToast({ title: "t", body: "b", id: "1", theme: "dark", ttl: 0 })).rejects.toThrow(
      "desktop shell",
    );
  });

  // The file input's click stands for the person's choice.
  function choose(files: File[] | "cancel") {
    const inputs: HTMLInputElement[] = [];
    vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(function (this: HTMLInputElement) {
      inputs.push(this);
      if (files === "cancel") this.dispatchEvent(new Event("cancel"));
      else {
        Object.defineProperty(this, "files", { value: files });
        this.dispatchEvent(new Event("change"));
      }
    });
    return inputs;
  }

  it("picks a file of the filters' extensions through the file input and reads it", async () => {
    const inputs = choose([new File(["Дата;Тема"], "Пары.csv")]);
    const file = await bridge.pickFile([{ name: "CSV", extensions: ["csv", "tsv"] }]);
    expect(inputs.map((i) => [i.type, i.accept])).toEqual([["file", ".csv,.tsv"]]);
    expect(file?.name).toBe("Пары.csv");
    expect(await file?.text()).toBe("Дата;Тема");
    // jsdom's typed arrays belong to another realm: compared by content.
    expect([...((await file?.bytes()) ?? [])]).toEqual([...new TextEncoder().encode("Дата;Тема")]);
  });

  it.each<[string, File[] | "cancel"]>([
    ["cancelled", "cancel"],
    ["closed with no file", []],
  ])("answers null when the file input is %s", async (_, files) => {
    choose(files);
    expect(await bridge.pickFile([{ name: "JSON", extensions: ["json"] }])).toBeNull();
  });

  it("opens links in a new tab without an opener", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await bridge.openUrl("https://example.com/a");
    expect(open).toHaveBeenCalledWith("https://example.com/a", "_blank", "noopener");
  });

  it("downloads a saved file under its default name", async () => {
    const blobs: Blob[] = [];
    URL.createObjectURL = vi.fn((b: Blob) => {
      blobs.push(b);
      return "blob:x";
    });
    URL.revokeObjectURL = vi.fn();
    const clicks: { href: string; download: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push({ href: this.href, download: this.download });
    });
    expect(await bridge.saveFile("trelvik.ics", "BEGIN:VCALENDAR", [{ name: "iCalendar", extensions: ["ics"] }])).toBe(
      "trelvik.ics",
    );
    expect(clicks).toEqual([{ href: "blob:x", download: "trelvik.ics" }]);
    expect(blobs[0].type).toBe("text/plain;charset=utf-8");
    expect(await blobs[0].text()).toBe("BEGIN:VCALENDAR");
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:x");
  });
});

describe("inside the desktop shell", () => {
  it("sends application commands and passes their errors on", async () => {
    const ipc = installFakeIpc((cmd) => {
      if (cmd === "quarantine_db") throw "Access is denied";
      return cmd === "launched_hidden";
    });
    expect(bridge.platform()).toBe(desktopPlatform);
    expect(bridge.framelessWindow()).toBe(true);
    expect(await bridge.invoke("launched_hidden")).toBe(true);
    await expect(bridge.invoke("quarantine_db")).rejects.toBe("Access is denied");
    expect(ipc.calls[0]).toEqual({ cmd: "launched_hidden", args: {}, headers: {} });
  });

  it("hands out the page's own window", async () => {
    const ipc = installFakeIpc(() => null, "widget");
    const win = await bridge.currentWindow();
    await win?.show();
    expect(ipc.calls).toEqual([{ cmd: "plugin:window|show", args: { label: "widget" }, headers: {} }]);
  });

  it("broadcasts and follows data changes through the event component", async () => {
    const ipc = installFakeIpc();
    await bridge.emitDataChanged();
    expect(ipc.calls[0]).toMatchObject({
      cmd: "plugin:event|emit",
      args: { event: "trelvik://data-changed", payload: null },
    });
    let seen = 0;
    const unsubscribe = await bridge.onDataChanged(() => seen++);
    const listen = ipc.calls[1];
    expect(listen).toMatchObject({ cmd: "plugin:event|listen", args: { event: "trelvik://data-changed" } });
    const channel = (listen.args as { handler: number }).handler;
    ipc.dispatch(channel, { event: "trelvik://data-changed", payload: null });
    unsubscribe();
    ipc.dispatch(channel, { event: "trelvik://data-changed", payload: null });
    expect(seen).toBe(1);
    expect(ipc.commands()).toContain("plugin:event|unlisten");
  });

  it.each([
    [true, false, false],
    [false, true, true],
    [true, true, true],
  ])("setAutostart(%s) answers the state the component reports (%s → %s)", async (on, reported, expected) => {
    const ipc = installFakeIpc((cmd) => (cmd === "plugin:autostart|is_enabled" ? reported : null));
    expect(await bridge.setAutostart(on)).toBe(expected);
    expect(ipc.commands()).toEqual([
      on ? "plugin:autostart|enable" : "plugin:autostart|disable",
      "plugin:autostart|is_enabled",
    ]);
  });

  it.each([
    ["/home/u/a.csv", "a.csv"],
    ["C:\\Users\\a\\Пары.CSV", "Пары.CSV"],
    [null, null],
    [["/a", "/b"], null],
  ])("pickFile answers %j as a file named %j", async (answer, expected) => {
    const ipc = installFakeIpc(() => answer);
    const filters = [{ name: "CSV", extensions: ["csv", "txt"] }];
    expect((await bridge.pickFile(filters))?.name ?? null).toBe(expected);
    expect(ipc.calls[0]).toMatchObject({
      cmd: "plugin:dialog|open",
      args: { options: { multiple: false, directory: false, filters } },
    });
  });

  it("reads the picked file's text and bytes through the file component", async () => {
    const ipc = installFakeIpc((cmd) => {
      if (cmd === "plugin:dialog|open") return "/home/u/a.xlsx";
      return cmd === "plugin:fs|read_file" ? [0x50, 0x4b, 3, 4] : "héllo";
    });
    const file = await bridge.pickFile([]);
    expect(await file?.text()).toBe("héllo");
    expect(await file?.bytes()).toEqual(new Uint8Array([0x50, 0x4b, 3, 4]));
    expect(ipc.calls.slice(1)).toMatchObject([
      { cmd: "plugin:fs|read_text_file", args: { path: "/home/u/a.xlsx" } },
      { cmd: "plugin:fs|read_file", args: { path: "/home/u/a.xlsx" } },
    ]);
  });

  it("saves through a dialog titled and labelled in the program's language, then writes the text as a UTF-8 body with the path beside it", async () => {
    const ipc = installFakeIpc((cmd) => (cmd === "plugin:dialog|save" ? "/home/u/Мои файлы/backup.json" : null));
    const filters = [{ name: "JSON", extensions: ["json"] }];
    expect(await bridge.saveFile("trelvik-backup.json", '{"ü":1}', filters)).toBe("/home/u/Мои файлы/backup.json");
    expect(ipc.calls[0]).toMatchObject({
      cmd: "plugin:dialog|save",
      args: {
        options: {
          defaultPath: "trelvik-backup.json",
          filters,
          title: "Сохранить файл",
          acceptLabel: "Сохранить",
          cancelLabel: "Отмена",
        },
      },
    });
    const write = ipc.calls[1];
    expect(write.cmd).toBe("plugin:fs|write_text_file");
    // The shell sends any typed array as a bytes body.
    expect(ArrayBuffer.isView(write.args)).toBe(true);
    expect(new TextDecoder().decode(write.args as Uint8Array)).toBe('{"ü":1}');
    expect(write.headers).toEqual({ path: encodeURIComponent("/home/u/Мои файлы/backup.json") });
  });

  it("writes nothing when the save dialog is cancelled", async () => {
    const ipc = installFakeIpc(() => null);
    expect(await bridge.saveFile("a.json", "{}", [])).toBeNull();
    expect(ipc.commands()).toEqual(["plugin:dialog|save"]);
  });

  it("reveals the database file, and passes a failing db_path on", async () => {
    const ipc = installFakeIpc((cmd) => (cmd === "db_path" ? "/home/u/.local/share/ru.qorv.trelvik/trelvik.db" : null));
    await bridge.revealDataFolder();
    expect(ipc.calls[1]).toMatchObject({
      cmd: "plugin:opener|reveal_item_in_dir",
      args: { paths: ["/home/u/.local/share/ru.qorv.trelvik/trelvik.db"] },
    });
    ipc.answer = () => {
      throw "could not determine the data folder";
    };
    await expect(bridge.revealDataFolder()).rejects.toBe("could not determine the data folder");
  });

  it("opens addresses with the system's browser", async () => {
    const ipc = installFakeIpc();
    await bridge.openUrl("mailto:a@b.c");
    expect(ipc.calls[0]).toMatchObject({ cmd: "plugin:opener|open_url", args: { url: "mailto:a@b.c" } });
  });
});

describe("registerGlobalShortcut", () => {
  // The component holds registrations by accelerator; "busy" ones belong to another program.
  function shortcutHost(busy: string[] = []): FakeIpc {
    const held = new Set<string>();
    return installFakeIpc((cmd, args) => {
      const [accelerator] = (args as { shortcuts: string[] }).shortcuts ?? [];
      if (cmd === "plugin:global-shortcut|register") {
        if (busy.includes(accelerator)) throw `the shortcut ${accelerator} is taken by another application`;
        held.add(accelerator);
      }
      if (cmd === "plugin:global-shortcut|unregister") {
        if (!held.delete(accelerator)) throw `${accelerator} is not registered`;
      }
      if (cmd === "toggle_main") throw "the main window is gone";
      return null;
    });
  }

  const shortcutCalls = (ipc: FakeIpc) =>
    ipc.calls
      .filter((c) => c.cmd.startsWith("plugin:global-shortcut|"))
      .map((c) => `${c.cmd.split("|")[1]} ${(c.args as { shortcuts: string[] }).shortcuts.join()}`);

  const channelOf = (ipc: FakeIpc) =>
    (ipc.calls.filter((c) => c.cmd === "plugin:global-shortcut|register").at(-1)!.args as { handler: number }).handler;

  // Each case resets the page's registration with an empty accelerator first.
  async function fresh(busy: string[] = []): Promise<FakeIpc> {
    const ipc = shortcutHost(busy);
    await bridge.registerGlobalShortcut("");
    ipc.calls.length = 0;
    return ipc;
  }

  it("releases the previous accelerator before registering the next, and keeps one it already holds", async () => {
    const ipc = await fresh();
    expect(await bridge.registerGlobalShortcut("Ctrl+Alt+S")).toBe(true);
    // Asked again (the recorder and the settings sync both ask): no gap in which a press is lost.
    expect(await bridge.registerGlobalShortcut("Ctrl+Alt+S")).toBe(true);
    expect(await bridge.registerGlobalShortcut("Super+F9")).toBe(true);
    expect(shortcutCalls(ipc)).toEqual(["register Ctrl+Alt+S", "unregister Ctrl+Alt+S", "register Super+F9"]);
  });

  it("answers the host's refusal for a taken combination, leaving nothing registered", async () => {
    const ipc = await fresh(["Ctrl+Alt+T"]);
    await bridge.registerGlobalShortcut("Ctrl+Alt+S");
    const oldChannel = channelOf(ipc);
    expect(await bridge.registerGlobalShortcut("Ctrl+Alt+T")).toMatch(/taken/);
    ipc.dispatch(oldChannel, { shortcut: "Ctrl+Alt+S", state: "Pressed" });
    expect(ipc.commands()).not.toContain("toggle_main");
    // Nothing is remembered, so the next call has nothing to release.
    await bridge.registerGlobalShortcut("Ctrl+Alt+U");
    expect(shortcutCalls(ipc)).toEqual([
      "register Ctrl+Alt+S",
      "unregister Ctrl+Alt+S",
      "register Ctrl+Alt+T",
      "register Ctrl+Alt+U",
    ]);
  });

  it("releases the shortcut for an empty accelerator and answers true", async () => {
    const ipc = await fresh();
    await bridge.registerGlobalShortcut("Ctrl+Alt+S");
    expect(await bridge.registerGlobalShortcut("")).toBe(true);
    expect(shortcutCalls(ipc)).toEqual(["register Ctrl+Alt+S", "unregister Ctrl+Alt+S"]);
  });

  it("ignores a failing release", async () => {
    const ipc = await fresh();
    await bridge.registerGlobalShortcut("Ctrl+Alt+S");
    const answer = ipc.answer;
    ipc.answer = (cmd, args) => {
      if (cmd === "plugin:global-shortcut|unregister") throw "unknown shortcut";
      return answer(cmd, args);
    };
    expect(await bridge.registerGlobalShortcut("Ctrl+Alt+Q")).toBe(true);
  });

  it("toggles the main window once per press (not per key repeat), never on release, and ignores a failing toggle", async () => {
    const ipc = await fresh();
    await bridge.registerGlobalShortcut("Ctrl+Alt+S");
    const channel = channelOf(ipc);
    // The third and fourth presses are key repeats of a held combination: no release between.
    for (const state of ["Pressed", "Released", "Pressed", "Pressed", "Pressed", "Released", "Held"])
      ipc.dispatch(channel, { shortcut: "Ctrl+Alt+S", state });
    await flush();
    expect(ipc.commands().filter((c) => c === "toggle_main")).toHaveLength(2);
  });

  it("keeps one registration when calls overlap", async () => {
    const ipc = await fresh();
    const answers = await Promise.all([
      bridge.registerGlobalShortcut("Ctrl+Alt+A"),
      bridge.registerGlobalShortcut("Ctrl+Alt+B"),
    ]);
    expect(answers).toEqual([true, true]);
    expect(shortcutCalls(ipc)).toEqual(["register Ctrl+Alt+A", "unregister Ctrl+Alt+A", "register Ctrl+Alt+B"]);
  });
});

describe("the platform in force", () => {
  afterEach(() => bridge.installPlatform(null));

  it("is the installed one, shell or not, until it is taken away", async () => {
    const ipc = installFakeIpc(() => "from the shell");
    const invoke = vi.fn(async () => "from the fake");
    bridge.installPlatform({ ...browserPlatform, invoke: invoke as Platform["invoke"] });
    expect(await bridge.invoke("db_path")).toBe("from the fake");
    expect(invoke).toHaveBeenCalledWith("db_path", undefined);
    expect(ipc.calls).toEqual([]);
    bridge.installPlatform(null);
    expect(await bridge.invoke("db_path")).toBe("from the shell");
  });
});

describe("event names", () => {
  it.each([
    [bridge.DATA_CHANGED, "trelvik://data-changed"],
    [bridge.TOAST_EVENT, "trelvik://toast"],
    [bridge.NOTIFICATION_ACTION, "trelvik://notification-action"],
    [bridge.UPDATE_INSTALL, "trelvik://update-install"],
  ])("%s", (name, expected) => expect(name).toBe(expected));
});
