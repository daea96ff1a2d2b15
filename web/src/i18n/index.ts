export type { Dictionary } from "./dictionary";
export { ruText } from "./ru";
export { uiLanguage, uiText } from "./language";
