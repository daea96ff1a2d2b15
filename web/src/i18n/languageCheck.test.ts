import { describe, expect, it } from "vitest";
import { LANGUAGE_STORAGE_KEY, languagePack, readStoredLanguage, type LanguageEnvironment } from "./language";
import { checkMainWindowLanguage, type TrayLabels } from "./languageCheck";
import { FakeStorage, fakeEnvironment } from "./testStorage";

/**
 * Plays the main window: each load takes its language from storage, runs the check with the
 * stored setting and follows any reload, up to a limit that only a reload loop reaches.
 */
async function startMainWindow(setting: string, env: LanguageEnvironment) {
  const sent: TrayLabels[] = [];
  const loads: string[] = [];
  let reloadRequested = true;
  while (reloadRequested && loads.length < 5) {
    reloadRequested = false;
    const loaded = readStoredLanguage(env);
    loads.push(loaded);
    checkMainWindowLanguage(setting, {
      env,
      loadedLanguage: loaded,
      text: (await languagePack(loaded)).text,
      sendTrayLabels: (labels) => void sent.push(labels),
      reload: () => {
        reloadRequested = true;
      },
    });
  }
  return { loads, sent };
}

const russianLabels = { open: "Открыть", widget: "Мини-виджет", quit: "Выход" };
const englishLabels = { open: "Open", widget: "Mini widget", quit: "Quit" };

describe("language check of the main window", () => {
  it("sends the tray labels when the setting is the loaded language", async () => {
    const storage = new FakeStorage({ [LANGUAGE_STORAGE_KEY]: "ru" });
    expect(await startMainWindow("ru", fakeEnvironment(storage))).toEqual({ loads: ["ru"], sent: [russianLabels] });
  });

  it("stores the setting and reloads once when it names another language", async () => {
    const storage = new FakeStorage();
    const { loads, sent } = await startMainWindow("en", fakeEnvironment(storage, "ru-RU"));
    expect(storage.items.get(LANGUAGE_STORAGE_KEY)).toBe("en");
    expect(loads).toEqual(["ru", "en"]);
    expect(sent).toEqual([englishLabels]);
  });

  it("follows the browser for system and does not reload when that is the loaded language", async () => {
    const storage = new FakeStorage({ [LANGUAGE_STORAGE_KEY]: "ru" });
    expect((await startMainWindow("system", fakeEnvironment(storage, "ru-RU"))).loads).toEqual(["ru"]);
    expect(storage.items.get(LANGUAGE_STORAGE_KEY)).toBe("system");
    expect(await startMainWindow("system", fakeEnvironment(storage, "en-GB"))).toEqual({
      loads: ["en"],
      sent: [englishLabels],
    });
  });

  it("does not reload when storage refuses writes, and labels the tray in the loaded language", async () => {
    const storage = new FakeStorage({ [LANGUAGE_STORAGE_KEY]: "ru" });
    storage.refuseWrites = true;
    expect(await startMainWindow("en", fakeEnvironment(storage))).toEqual({ loads: ["ru"], sent: [russianLabels] });
  });

  it("does not reload when storage cannot be read back", async () => {
    const storage = new FakeStorage();
    storage.refuseReads = true;
    expect(await startMainWindow("en", fakeEnvironment(storage))).toEqual({ loads: ["ru"], sent: [russianLabels] });
  });

  it("keeps an unknown stored language without reloading", async () => {
    const storage = new FakeStorage({ [LANGUAGE_STORAGE_KEY]: "de" });
    expect(await startMainWindow("de", fakeEnvironment(storage))).toEqual({ loads: ["de"], sent: [russianLabels] });
  });

  it("does not let a failing label request escape", async () => {
    const env = fakeEnvironment(new FakeStorage());
    const reload = () => {
      throw new Error("must not reload");
    };
    const throwing = () => {
      throw new Error("no host");
    };
    expect(() =>
      checkMainWindowLanguage("ru", { env, loadedLanguage: "ru", sendTrayLabels: throwing, reload }),
    ).not.toThrow();
  });

  it("swallows a rejected label request", async () => {
    // A plain function: a spy would attach its own handler to the promise and hide the fault.
    const sent: TrayLabels[] = [];
    checkMainWindowLanguage("ru", {
      env: fakeEnvironment(new FakeStorage()),
      loadedLanguage: "ru",
      sendTrayLabels: (labels) => {
        sent.push(labels);
        return Promise.reject(new Error("Command set_tray_labels not allowed by ACL"));
      },
      reload: () => {
        throw new Error("must not reload");
      },
    });
    expect(sent).toEqual([russianLabels]);
    // An unhandled rejection fails the run; give it a turn to surface.
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
});
