import type { Locale } from "date-fns";
import { ru } from "date-fns/locale/ru";
import type { Dictionary } from "./dictionary";
import { ruText } from "./ru";

/** Browser storage key of the raw language setting, shared by all windows of the page. */
export const LANGUAGE_STORAGE_KEY = "trelvik.lang";

export interface LanguageStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/**
 * Where the language comes from. Both getters may throw (storage can be disabled or
 * sandboxed); callers here treat a throw like a missing value.
 */
export interface LanguageEnvironment {
  storage(): LanguageStorage | null | undefined;
  systemLanguage(): string | null | undefined;
}

export const browserEnvironment: LanguageEnvironment = {
  storage: () => globalThis.localStorage,
  systemLanguage: () => globalThis.navigator?.language,
};

/** "system" follows the browser's language; any other value stands for itself. */
export function resolveLanguage(value: string, env: LanguageEnvironment = browserEnvironment): string {
  if (value !== "system") return value;
  let system: string | null | undefined;
  try {
    system = env.systemLanguage();
  } catch {
    return "ru";
  }
  if (typeof system !== "string" || system === "") return "ru";
  return system.toLowerCase().startsWith("ru") ? "ru" : "en";
}

/** The language stored for the page, resolved; Russian when nothing is stored or storage fails. */
export function readStoredLanguage(env: LanguageEnvironment = browserEnvironment): string {
  let stored: string | null | undefined;
  try {
    stored = env.storage()?.getItem(LANGUAGE_STORAGE_KEY);
  } catch {
    return "ru";
  }
  return resolveLanguage(stored ?? "ru", env);
}

/** Keeps the raw setting for the next page load; a refused write is not an error here. */
export function storeLanguage(value: string, env: LanguageEnvironment = browserEnvironment): void {
  try {
    env.storage()?.setItem(LANGUAGE_STORAGE_KEY, value);
  } catch {
    // The page keeps working in its loaded language.
  }
}

export interface LanguagePack {
  readonly text: Dictionary;
  readonly locale: Locale;
}

const russian: LanguagePack = { text: ruText, locale: ru };

/**
 * English for "en", Russian for everything else (including unknown stored values).
 * Russian is part of the page's first script; English is a module of its own,
 * fetched only by a page that starts in it.
 */
export async function languagePack(language: string): Promise<LanguagePack> {
  if (language !== "en") return russian;
  const english = await import("./english");
  return { text: english.enText, locale: english.enUS };
}

// Fixed once per page load: a change of language reloads the window instead of re-rendering.
export const uiLanguage: string = readStoredLanguage();
export let uiText: Dictionary = russian.text;
export let dateLocale: Locale = russian.locale;

/** True when the page's texts are in force from the start (no module to fetch). */
export const languageInForce: boolean = uiLanguage !== "en";

/**
 * Settles once the page's texts are in force: at once in Russian, after the
 * English module in English (its fetch starts here, while the rest of the first
 * script still runs). Each window's code is loaded after it, so nothing reads
 * the texts before. Should that module fail, the page stays in Russian.
 */
export const languageLoaded: Promise<void> = languageInForce
  ? Promise.resolve()
  : languagePack(uiLanguage).then(
      (pack) => {
        uiText = pack.text;
        dateLocale = pack.locale;
      },
      (error: unknown) => console.error(error),
    );
