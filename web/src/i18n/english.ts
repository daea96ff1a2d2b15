// The English texts and date locale: loaded only by a page that starts in English.
export { enText } from "./en";
export { enUS } from "date-fns/locale/en-US";
