import { format, formatDistance, parse, parseISO } from "date-fns";
import { dateLocale, uiText } from "../../i18n/language";

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

/** A summary's date in the UI locale; a date that is not "yyyy-MM-dd" (read from a backup) shows as it is. */
export function summaryDate(date: string, pattern: "d MMMM yyyy" | "d MMM"): string {
  if (!DATE_TEXT.test(date)) return date;
  const day = parse(date, "yyyy-MM-dd", new Date(2000, 0, 1));
  return Number.isNaN(day.getTime()) ? date : format(day, pattern, { locale: dateLocale });
}

/** "edited 5 minutes ago" of a stored ISO stamp; nothing for a stamp that does not parse. */
export function editedAgo(updatedAt: string, now: Date): string {
  const moment = parseISO(updatedAt);
  if (Number.isNaN(moment.getTime())) return "";
  return uiText.notes.updated(formatDistance(moment, now, { addSuffix: true, locale: dateLocale }));
}
