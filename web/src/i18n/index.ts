export type { Dictionary } from "./dictionary";
export type { SummaryInput } from "./format";
export { enText } from "./en";
export { ruText } from "./ru";
export { englishPlural, russianPlural } from "./plural";
export {
  LANGUAGE_STORAGE_KEY,
  browserEnvironment,
  dateLocale,
  dateLocaleFor,
  dictionaryFor,
  readStoredLanguage,
  resolveLanguage,
  storeLanguage,
  uiLanguage,
  uiText,
  type LanguageEnvironment,
  type LanguageStorage,
} from "./language";
export { checkMainWindowLanguage, type LanguageCheckDeps, type TrayLabels } from "./languageCheck";
