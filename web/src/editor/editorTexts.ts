// Texts the editor composes from the dictionary.
import { format } from "date-fns";
import { dateLocale, uiText } from "../i18n/language";
import { upperFirst } from "../i18n/format";
import { formatTimeRange } from "../model/dates";
import type { Occurrence } from "../model/records";
import type { SelectOption } from "../ui/controls/Select";

export const REMIND_LEADS: readonly number[] = [5, 10, 15, 30, 60, 120, 1440];

/** The reminder choices: as in the settings, none, then the fixed leads. */
export function remindOptions(notifyBeforeMin: number): SelectOption<number>[] {
  return [
    { value: -1, label: uiText.event.remindDefault(notifyBeforeMin) },
    { value: 0, label: uiText.event.remindOff },
    ...REMIND_LEADS.map((m) => ({ value: m, label: uiText.event.remindAt(m) })),
  ];
}

/** "Пересекается с «A» 10:00–11:00, «B» 12:00–13:00 и ещё 3"; null without conflicts. */
export function conflictNotice(conflicts: readonly Occurrence[], timeFormat: string): string | null {
  if (conflicts.length === 0) return null;
  const named = conflicts
    .slice(0, 2)
    .map((o) => `${uiText.common.quote(o.event.title)} ${formatTimeRange(o.start, o.end, timeFormat)}`)
    .join(", ");
  const more = conflicts.length > 2 ? ` ${uiText.event.conflictsMore(conflicts.length - 2)}` : "";
  return `${uiText.event.conflicts} ${named}${more}`;
}

/** Monday to Sunday as weekday numbers. */
export const WEEKDAY_BUTTONS: readonly number[] = [1, 2, 3, 4, 5, 6, 0];

/** The two-letter name of a weekday in the page's language, first letter capitalised. */
export function weekdayShort(weekday: number): string {
  // 4 January 1970 was a Sunday.
  return upperFirst(format(new Date(1970, 0, 4 + weekday), "EEEEEE", { locale: dateLocale }));
}
