import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { removeFakeIpc } from "../../platform/testShell";
import { freshStore, type RepositoryEnv, type StoreFixture } from "../../store/testStore";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("../../store/repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../store/repository")>()),
  getRepository: () => env.repository(),
}));

let f: StoreFixture;
let flows: typeof import("./settingsFlows");

beforeEach(async () => {
  f = await freshStore(env);
  flows = await import("./settingsFlows");
  await f.actions().init({ seed: false });
});
afterEach(() => removeFakeIpc());

const settings = () => f.actions().settings;

describe("language", () => {
  it.each([
    ["ru to en reloads", "ru", "en", "ru-RU", true],
    ["en to system on an English system saves without a reload", "en", "system", "en-GB", false],
    ["ru to system on a Russian system saves without a reload", "ru", "system", "ru-RU", false],
  ])("%s", async (_name, loaded, next, system, reloads) => {
    vi.stubGlobal("navigator", { language: system });
    const reload = vi.fn();
    await flows.changeLanguage(next, { reload, loadedLanguage: loaded });
    expect(settings().language).toBe(next);
    expect(f.storage.getItem("trelvik.lang")).toBe(next);
    expect(reload).toHaveBeenCalledTimes(reloads ? 1 : 0);
  });

  it("a failed save shows the failure and neither reloads nor keeps the new value", async () => {
    f.repo.failures.set("saveSettings", "disk is full");
    const reload = vi.fn();
    await flows.changeLanguage("en", { reload, loadedLanguage: "ru" });
    expect(f.toasts()).toEqual(["Не удалось сохранить: disk is full"]);
    expect(reload).not.toHaveBeenCalled();
    expect(f.storage.getItem("trelvik.lang")).toBeNull();
    expect(settings().language).toBe("ru");
  });
});

describe("start at login", () => {
  function autostartHost(opts: { entry: boolean; refuse?: boolean }) {
    let entry = opts.entry;
    f.ipc.answer = (cmd) => {
      if (cmd === "plugin:autostart|enable") {
        if (opts.refuse) return Promise.reject("permission denied");
        entry = true;
      }
      if (cmd === "plugin:autostart|disable") entry = false;
      if (cmd === "plugin:autostart|is_enabled") return entry;
      return null;
    };
  }

  it("copies the entry's state into the setting when the screen opens", async () => {
    autostartHost({ entry: true });
    await flows.reconcileAutostart();
    expect(settings().autostart).toBe(true);
  });

  it("stores the state the system answers", async () => {
    autostartHost({ entry: false });
    await flows.changeAutostart(true);
    expect(settings().autostart).toBe(true);
    await flows.changeAutostart(false);
    expect(settings().autostart).toBe(false);
  });

  it("leaves the setting as it was when the system refuses", async () => {
    autostartHost({ entry: false, refuse: true });
    await flows.changeAutostart(true);
    expect(settings().autostart).toBe(false);
    expect(f.repo.log).not.toContain("saveSettings");
  });
});

describe("global shortcut", () => {
  it("saves a combination that registered, and restores the previous one on refusal", async () => {
    f.ipc.answer = (cmd, args) => {
      const [s] = (args as { shortcuts?: string[] }).shortcuts ?? [];
      if (cmd === "plugin:global-shortcut|register" && s === "Ctrl+Alt+B") return Promise.reject("taken");
      return null;
    };
    await flows.changeShortcut("Ctrl+Alt+A");
    expect(settings().globalShortcut).toBe("Ctrl+Alt+A");
    await flows.changeShortcut("Ctrl+Alt+B");
    expect(settings().globalShortcut).toBe("Ctrl+Alt+A");
    expect(f.toasts()).toEqual(["Сочетание занято другим приложением"]);
    const registered = f.ipc.calls
      .filter((c) => c.cmd === "plugin:global-shortcut|register")
      .map((c) => (c.args as { shortcuts: string[] }).shortcuts[0]);
    expect(registered).toEqual(["Ctrl+Alt+A", "Ctrl+Alt+B", "Ctrl+Alt+A"]);
  });

  it("says why a combination the desktop never takes is refused, and tries nothing", async () => {
    await flows.changeShortcut("Ctrl+Alt+A");
    await flows.changeShortcut("Shift+H");
    await flows.changeShortcut("Ctrl+C");
    await flows.changeShortcut("Alt+F4");
    expect(settings().globalShortcut).toBe("Ctrl+Alt+A");
    expect(f.toasts()).toEqual([
      "С одним Shift клавиша пропадёт из набора текста в других программах — добавьте Ctrl, Alt или Super",
      "Ctrl+C занято самими программами (сохранение, закрытие, копирование и подобное) — выберите другое",
      "Alt+F4 — сочетание рабочего стола (переключение и закрытие окон, блокировка экрана), выберите другое",
    ]);
    const asked = f.ipc.calls.filter((c) => c.cmd.startsWith("plugin:global-shortcut|")).map((c) => c.cmd);
    expect(asked).toEqual(["plugin:global-shortcut|register"]);
  });

  it.each([
    [
      "Ctrl+S",
      "invalid shortcut `Ctrl+S`: it is a shortcut other programs use themselves",
      /занято самими программами/,
    ],
    ["Ctrl+Alt+T", "`Ctrl+Alt+T` is already taken by another program", /^Ctrl\+Alt\+T занято другим приложением/],
    ["F5", "invalid shortcut `F5`: a function key alone is used by other programs", /^F5 без модификаторов/],
    ["Ctrl+Alt+U", "cannot register `Ctrl+Alt+U`: global shortcuts need an X11 display", /X11 display/],
  ])("a stored %s that is not held says why at start", (keys, hostError, said) => {
    expect(flows.shortcutStartText(keys, hostError)).toMatch(said);
  });
});
