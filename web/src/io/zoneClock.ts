// Zone clocks: a named zone's offset from UTC at any instant, and the
// instant of a wall clock in it. IANA zones are read from the platform's
// zone data (Intl); a zone a calendar defines itself is the list of its
// changes (icsZones.ts expands them from its VTIMEZONE with ical.js). No
// library is used here, so reading a calendar without such a definition
// loads none.
import { DAY_MS, utcMs } from "../model/dates";

/** A zone's offset from UTC, in ms, at an instant (UTC ms). */
export type OffsetAt = (instant: number) => number;

/** A time in a named zone: its wall clock as written (as UTC ms), and that zone's instant of any wall clock. */
export interface ZonedClock {
  readonly wall: number;
  readonly instantOf: (wall: number) => number;
}

/** A change of a zone's offset. */
export interface ZoneChange {
  /** The instant the clocks change, UTC ms. */
  readonly at: number;
  readonly offset: number;
  /** The offset until then. */
  readonly before: number;
}

/** The offset at an instant from a zone's changes, sorted by their instant. */
export function offsetAmong(changes: readonly ZoneChange[], instant: number): number {
  // The last change at or before the instant.
  let lo = 0;
  let hi = changes.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (changes[mid].at <= instant) {
      found = mid;
      lo = mid + 1;
    } else hi = mid - 1;
  }
  return found >= 0 ? changes[found].offset : (changes[0]?.before ?? 0);
}

const zoneCache = new Map<string, OffsetAt | null>();

function zoneFormat(name: string): Intl.DateTimeFormat | null {
  try {
    return new Intl.DateTimeFormat("en-US", {
      timeZone: name,
      hourCycle: "h23",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      second: "numeric",
    });
  } catch {
    return null;
  }
}

/**
 * The offsets of an IANA zone, or null for a name that is none (a Windows
 * name, a made-up one). Some programs put a path before the zone
 * ("/mozilla.org/20050126_1/Europe/Berlin"): its tail is tried too.
 */
export function ianaZone(tzid: string): OffsetAt | null {
  const cached = zoneCache.get(tzid);
  if (cached !== undefined) return cached;
  let offsets: OffsetAt | null = null;
  if (tzid.trim() !== "") {
    const parts = tzid.split("/").filter((p) => p !== "");
    for (let i = 0; i < parts.length && offsets === null; i++) {
      const candidate = parts.slice(i).join("/");
      if (i === 0 || candidate.includes("/") || /^(UTC|GMT|Z)$/i.test(candidate)) {
        const format = zoneFormat(candidate);
        if (format !== null) offsets = ianaOffsets(format, candidate);
      }
    }
  }
  if (zoneCache.size > 500) zoneCache.clear();
  zoneCache.set(tzid, offsets);
  return offsets;
}

const HOUR_MS = 3_600_000;
const offsetCache = new Map<string, number>();

/** The zone's offset from UTC, in ms, at an instant, as the formatter shows its wall clock. */
function formattedOffset(format: Intl.DateTimeFormat, instant: number): number {
  const at = Math.floor(instant / 1000) * 1000;
  const f: Record<string, number> = {};
  for (const part of format.formatToParts(new Date(at))) if (part.type !== "literal") f[part.type] = Number(part.value);
  return utcMs(f.year, f.month - 1, f.day, f.hour % 24, f.minute) + (f.second ?? 0) * 1000 - at;
}

/** The offset at the start of an hour since the epoch, cached. */
function hourOffset(format: Intl.DateTimeFormat, zone: string, hour: number): number {
  const key = `${zone}|${hour}`;
  const cached = offsetCache.get(key);
  if (cached !== undefined) return cached;
  const offset = formattedOffset(format, hour * HOUR_MS);
  if (offsetCache.size > 20_000) offsetCache.clear();
  offsetCache.set(key, offset);
  return offset;
}

/**
 * The offsets of an IANA zone. An hour whose start and end have one offset
 * has it throughout; inside the hour of a change (some zones change at the
 * half hour) the instant itself is asked.
 */
function ianaOffsets(format: Intl.DateTimeFormat, zone: string): OffsetAt {
  return (instant) => {
    const hour = Math.floor(instant / HOUR_MS);
    const offset = hourOffset(format, zone, hour);
    return offset === hourOffset(format, zone, hour + 1) ? offset : formattedOffset(format, instant);
  };
}

/**
 * The instant of a wall clock (as UTC ms) in a zone, by the rule of RFC 5545
 * for both kinds of zone: a time in the gap of a spring change is read with
 * the offset before it, so it moves forward by the gap's length; a time in
 * the repeated hour of an autumn change is its first, earlier instant.
 */
export function wallInstant(offsetAt: OffsetAt, wall: number): number {
  // A day either side holds the offsets before and after any change near this time.
  const before = offsetAt(wall - DAY_MS);
  let found = Number.NaN;
  for (const offset of [before, offsetAt(wall), offsetAt(wall + DAY_MS)]) {
    const instant = wall - offset;
    if (offsetAt(instant) === offset && !(instant >= found)) found = instant;
  }
  return Number.isNaN(found) ? wall - before : found;
}
