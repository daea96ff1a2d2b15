import type { Locale } from "date-fns";
import { enUS } from "date-fns/locale/en-US";
import { ru } from "date-fns/locale/ru";
import type { Dictionary } from "./dictionary";
import { enText } from "./en";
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

/** English for "en", Russian for everything else (including unknown stored values). */
export function dictionaryFor(language: string): Dictionary {
  return language === "en" ? enText : ruText;
}

export function dateLocaleFor(language: string): Locale {
  return language === "en" ? enUS : ru;
}

// Fixed once per page load: a change of language reloads the window instead of re-rendering.
export const uiLanguage: string = readStoredLanguage();
export const uiText: Dictionary = dictionaryFor(uiLanguage);
export const dateLocale: Locale = dateLocaleFor(uiLanguage);
