// Addresses: their comparison key, the web-address test, the scheme a typed
// address gets, the host shown for it, and the links gathered from events.
import { parseDateTime } from "./dates";
import { nextOccurrence } from "./expansion";
import type { Event } from "./records";

function parsed(text: string): URL | null {
  try {
    return new URL(text.trim());
  } catch {
    return null;
  }
}

const trailingSlashes = /\/+$/;

/** The comparison key: scheme and host in lower case, no trailing slashes, no user or password. */
export function normalizeUrl(text: string): string {
  const url = parsed(text);
  if (url === null) return text.trim().replace(trailingSlashes, "");
  return `${url.protocol}//${url.host.toLowerCase()}${url.pathname.replace(trailingSlashes, "")}${url.search}${url.hash}`;
}

/** True for an http or https address. */
export function isWebUrl(text: string): boolean {
  const url = parsed(text);
  return url !== null && (url.protocol === "http:" || url.protocol === "https:");
}

const schemeStart = /^[a-z][a-z0-9+.-]*:/i;

/** The trimmed text, with "https://" in front unless it begins with a scheme. */
export function withScheme(text: string): string {
  const trimmed = text.trim();
  return schemeStart.test(trimmed) ? trimmed : `https://${trimmed}`;
}

/**
 * The address an event's URL opens or is pinned as: `withScheme` of it when
 * that is a web address, else null, so no other scheme reaches the opener or
 * the stored links.
 */
export function webTarget(text: string): string | null {
  const target = withScheme(text);
  return isWebUrl(target) ? target : null;
}

/** The host with its port and without a leading "www."; the text itself when it does not parse. */
export function displayHost(text: string): string {
  const url = parsed(text);
  return url === null ? text : url.host.replace(/^www\./i, "");
}

export interface EventLink {
  /** The event's URL, trimmed. */
  readonly url: string;
  readonly event: Event;
  /** Start of the next occurrence (one in progress counts), or null. */
  readonly next: Date | null;
  /** `next`, or the event's own start. */
  readonly when: Date;
}

function ms(moment: Date): number {
  const t = moment.getTime();
  return Number.isNaN(t) ? Number.NEGATIVE_INFINITY : t;
}

/** True when the candidate replaces the item already kept for its key. */
function beats(candidate: EventLink, kept: EventLink): boolean {
  if (candidate.next !== null && kept.next !== null) return candidate.next.getTime() < kept.next.getTime();
  if (candidate.next !== null || kept.next !== null) return candidate.next !== null;
  return ms(candidate.when) > ms(kept.when);
}

/**
 * Links carried by events (of every schedule) that are not stored links yet,
 * one per address: upcoming ones by their next occurrence, then past ones,
 * the most recent first.
 */
export function collectEventLinks(events: readonly Event[], now: Date, storedUrls: readonly string[]): EventLink[] {
  // Keyed with the scheme a typed address gets, so a pinned "site.org/x"
  // (stored as "https://site.org/x") leaves the list like any other.
  const keyOf = (url: string) => normalizeUrl(withScheme(url));
  const stored = new Set(storedUrls.map(keyOf));
  const byKey = new Map<string, EventLink>();
  for (const event of events) {
    const url = typeof event.url === "string" ? event.url.trim() : "";
    if (url === "") continue;
    const key = keyOf(url);
    if (stored.has(key)) continue;
    const next = nextOccurrence(event, now)?.start ?? null;
    const item: EventLink = { url, event, next, when: next ?? parseDateTime(event.start) };
    const kept = byKey.get(key);
    if (kept === undefined || beats(item, kept)) byKey.set(key, item);
  }
  return [...byKey.values()].sort((a, b) => {
    if (a.next !== null && b.next !== null) return a.next.getTime() - b.next.getTime();
    if (a.next !== null || b.next !== null) return a.next !== null ? -1 : 1;
    const d = ms(b.when) - ms(a.when);
    return Number.isNaN(d) ? 0 : d; // two unreadable starts
  });
}
