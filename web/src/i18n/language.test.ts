import { enUS } from "date-fns/locale/en-US";
import { ru } from "date-fns/locale/ru";
import { describe, expect, it, vi } from "vitest";
import { enText } from "./en";
import {
  LANGUAGE_STORAGE_KEY,
  languagePack,
  readStoredLanguage,
  resolveLanguage,
  storeLanguage,
  type LanguageEnvironment,
} from "./language";
import { ruText } from "./ru";
import { FakeStorage, fakeEnvironment, unreadable } from "./testStorage";

describe("resolveLanguage", () => {
  it.each([
    ["ru-RU", "ru"],
    ["RU", "ru"],
    ["en-US", "en"],
    ["en-GB", "en"],
    ["de-DE", "en"],
  ])("system with the browser in %s gives %s", (browser, expected) => {
    expect(resolveLanguage("system", fakeEnvironment(null, browser))).toBe(expected);
  });

  it.each([
    ["throwing", unreadable],
    ["missing", null],
    ["empty", ""],
  ] as const)("system with a %s browser language gives ru", (_name, browser) => {
    expect(resolveLanguage("system", fakeEnvironment(null, browser))).toBe("ru");
  });

  it("returns every other value unchanged, whatever the browser says", () => {
    const env = fakeEnvironment(null, "ru-RU");
    expect(resolveLanguage("en", env)).toBe("en");
    expect(resolveLanguage("ru", fakeEnvironment(null, "en-US"))).toBe("ru");
    expect(resolveLanguage("de", env)).toBe("de");
  });
});

describe("readStoredLanguage", () => {
  it("gives ru when nothing is stored", () => {
    expect(readStoredLanguage(fakeEnvironment(new FakeStorage(), "en-US"))).toBe("ru");
  });

  it.each([
    ["en", "ru-RU", "en"],
    ["ru", "en-US", "ru"],
    ["system", "ru-RU", "ru"],
    ["system", "en-US", "en"],
    ["system", unreadable, "ru"],
  ] as const)("stored %s with the browser in %s gives %s", (stored, browser, expected) => {
    const storage = new FakeStorage({ [LANGUAGE_STORAGE_KEY]: stored });
    expect(readStoredLanguage(fakeEnvironment(storage, browser))).toBe(expected);
  });

  it("gives ru when storage throws on read", () => {
    const storage = new FakeStorage({ [LANGUAGE_STORAGE_KEY]: "en" });
    storage.refuseReads = true;
    expect(readStoredLanguage(fakeEnvironment(storage, "en-US"))).toBe("ru");
  });

  it("gives ru when storage itself cannot be reached", () => {
    const env: LanguageEnvironment = { storage: unreadable, systemLanguage: () => "en-US" };
    expect(readStoredLanguage(env)).toBe("ru");
    expect(readStoredLanguage(fakeEnvironment(null, "en-US"))).toBe("ru");
  });
});

describe("storeLanguage", () => {
  it("writes the raw value, not the resolved one", () => {
    const storage = new FakeStorage();
    storeLanguage("system", fakeEnvironment(storage, "en-US"));
    expect(storage.items.get(LANGUAGE_STORAGE_KEY)).toBe("system");
  });

  it("ignores a refused write and an unreachable storage", () => {
    const storage = new FakeStorage({ [LANGUAGE_STORAGE_KEY]: "ru" });
    storage.refuseWrites = true;
    expect(() => storeLanguage("en", fakeEnvironment(storage))).not.toThrow();
    expect(storage.items.get(LANGUAGE_STORAGE_KEY)).toBe("ru");
    expect(() => storeLanguage("en", { storage: unreadable, systemLanguage: () => "ru" })).not.toThrow();
  });
});

describe("dictionary and date locale of a language", () => {
  it.each([
    ["en", enText, enUS],
    ["ru", ruText, ru],
    ["de", ruText, ru],
    ["", ruText, ru],
  ] as const)("%s", async (language, text, locale) => {
    expect(await languagePack(language)).toEqual({ text, locale });
  });
});

describe("the page's language at load", () => {
  it.each([
    ["en", "Open", "en-US"],
    ["ru", "Открыть", "ru"],
    [null, "Открыть", "ru"],
  ] as const)("stored %s", async (stored, open, locale) => {
    vi.resetModules();
    vi.stubGlobal("localStorage", new FakeStorage(stored === null ? {} : { [LANGUAGE_STORAGE_KEY]: stored }));
    try {
      const page = await import("./language");
      await page.languageLoaded;
      expect([page.uiText.tray.open, page.dateLocale.code]).toEqual([open, locale]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
