export type { Dictionary } from "./dictionary";
export type { SummaryInput } from "./format";
export { ruText } from "./ru";
export { englishPlural, russianPlural } from "./plural";
export {
  LANGUAGE_STORAGE_KEY,
  browserEnvironment,
  dateLocale,
  languageLoaded,
  languagePack,
  readStoredLanguage,
  resolveLanguage,
  storeLanguage,
  uiLanguage,
  uiText,
  type LanguageEnvironment,
  type LanguagePack,
  type LanguageStorage,
} from "./language";
export { checkMainWindowLanguage, type LanguageCheckDeps, type TrayLabels } from "./languageCheck";
