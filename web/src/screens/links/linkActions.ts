// What the Links screen and its rows do with an address.
import { uiText } from "../../i18n/language";
import type { Link } from "../../model/records";
import { type EventLink, webTarget, withScheme } from "../../model/links";
import { openUrl } from "../../platform/bridge";
import { dataStore } from "../../store/dataStore";
import { showSnackbar } from "../../ui/snackbars";

/** Writes the text to the clipboard; a refused clipboard shows nothing. */
export async function copyLink(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    return;
  }
  showSnackbar(uiText.links.copied);
}

export function openOwnLink(link: Link): void {
  void openUrl(withScheme(link.url)).catch(() => undefined);
}

/** Opens an event's address; one that is not a web address never reaches the opener. */
export function openEventLink(item: EventLink): void {
  const target = webTarget(item.url);
  if (target !== null) void openUrl(target).catch(() => undefined);
}

/** Stores an event's address as an own link, titled and filed like its event; only web addresses. */
export function pinEventLink(item: EventLink): void {
  const target = webTarget(item.url);
  if (target === null) return;
  void dataStore.getState().saveLink({ title: item.event.title, url: target, scheduleId: item.event.scheduleId });
}

/** Own links that match the lower-cased query by title, address or schedule name. */
export function matchingLinks(
  links: readonly Link[],
  query: string,
  scheduleName: (id: string | null) => string | undefined,
): Link[] {
  if (query === "") return [...links];
  return links.filter((l) =>
    [l.title, l.url, scheduleName(l.scheduleId) ?? ""].some((t) => t.toLowerCase().includes(query)),
  );
}

/** Event links that match the lower-cased query by address, event title or location. */
export function matchingEventLinks(items: readonly EventLink[], query: string): EventLink[] {
  if (query === "") return [...items];
  return items.filter((i) =>
    [i.url, i.event.title, i.event.location].some((t) => (t ?? "").toLowerCase().includes(query)),
  );
}
