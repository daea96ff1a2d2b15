// Time zones that a calendar defines itself with VTIMEZONE, for TZIDs that
// name no IANA zone. ical.js expands their offsets and daylight-saving rules
// into the moments the clocks change; this module is loaded only for a file
// that holds such a definition, so the library stays out of the page's first
// chunks.
import ICAL from "ical.js";
import { offsetAmong, type OffsetAt, type ZoneChange } from "./zoneClock";

/** The offsets of the zone a calendar defines under a TZID, or null when it defines none of that name. */
export type IcsZoneReader = (tzid: string) => OffsetAt | null;

/** True when the definition has an offset to use: an empty VTIMEZONE would read as UTC. */
function hasOffsets(component: InstanceType<typeof ICAL.Component>): boolean {
  return component.getAllSubcomponents("standard").length + component.getAllSubcomponents("daylight").length > 0;
}

/** A change of offset as ical.js expands it: its moment in UTC, offsets in seconds. */
interface IcalChange {
  readonly year: number;
  readonly month: number;
  readonly day: number;
  readonly hour: number;
  readonly minute: number;
  readonly second: number;
  readonly utcOffset: number;
  readonly prevUtcOffset: number;
}

/**
 * The offset at an instant from the zone's changes. ical.js's own reading of
 * a wall clock takes the later instant of a repeated hour and moves a time in
 * a gap backwards, so only its list of changes is used here, and the wall
 * clock is read by the same rule as for IANA zones.
 */
function offsetsOf(zone: InstanceType<typeof ICAL.Timezone>): OffsetAt {
  let changes: ZoneChange[] = [];
  let coveredYear = Number.NEGATIVE_INFINITY;
  const cover = (year: number): void => {
    if (year <= coveredYear) return;
    // Asking an offset expands the rules up to that year (and a few beyond).
    zone.utcOffset(ICAL.Time.fromData({ year: year + 1, month: 1, day: 1 }));
    const expanded = zone.changes as readonly IcalChange[];
    changes = expanded
      .map((c) => ({
        at: Date.UTC(c.year, c.month - 1, c.day, c.hour, c.minute, c.second),
        offset: c.utcOffset * 1000,
        before: c.prevUtcOffset * 1000,
      }))
      .sort((x, y) => x.at - y.at);
    coveredYear = year;
  };
  return (instant) => {
    try {
      // Far years read by the rules as expanded up to 2300, which bounds the work.
      cover(Math.min(new Date(instant).getUTCFullYear(), 2300));
    } catch {
      // A rule ical.js cannot expand further: the changes known so far stand.
      coveredYear = Number.POSITIVE_INFINITY;
    }
    return offsetAmong(changes, instant);
  };
}

/** A reader of the zones in `definitions` (VTIMEZONE texts by TZID); an unreadable one is left out. */
export function zoneReader(definitions: ReadonlyMap<string, string>): IcsZoneReader {
  const zones = new Map<string, OffsetAt>();
  for (const [tzid, text] of definitions) {
    try {
      const component = new ICAL.Component(ICAL.parse(text));
      if (component.name === "vtimezone" && hasOffsets(component)) {
        const offsets = offsetsOf(new ICAL.Timezone({ component, tzid }));
        offsets(Date.UTC(2000, 0, 1));
        zones.set(tzid, offsets);
      }
    } catch {
      // Its times stay in local time.
    }
  }
  return (tzid) => zones.get(tzid.trim()) ?? null;
}
