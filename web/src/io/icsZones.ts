// Time zones that a calendar defines itself with VTIMEZONE, for TZIDs that
// name no IANA zone. ical.js reads their offsets and daylight-saving rules;
// this module is loaded only for a file that holds such a definition, so the
// library stays out of the page's first chunks.
import ICAL from "ical.js";

/**
 * The instant (UTC ms) of a wall clock (given as UTC ms) in a zone that the
 * calendar defines itself with a VTIMEZONE, or null when it defines none of
 * that name.
 */
export type IcsZoneReader = (tzid: string, wall: number) => number | null;

/** True when the definition has an offset to use: an empty VTIMEZONE would read as UTC. */
function hasOffsets(component: InstanceType<typeof ICAL.Component>): boolean {
  return component.getAllSubcomponents("standard").length + component.getAllSubcomponents("daylight").length > 0;
}

/** A reader of the zones in `definitions` (VTIMEZONE texts by TZID); an unreadable one is left out. */
export function zoneReader(definitions: ReadonlyMap<string, string>): IcsZoneReader {
  const zones = new Map<string, InstanceType<typeof ICAL.Timezone>>();
  for (const [tzid, text] of definitions) {
    try {
      const component = new ICAL.Component(ICAL.parse(text));
      if (component.name === "vtimezone" && hasOffsets(component))
        zones.set(tzid, new ICAL.Timezone({ component, tzid }));
    } catch {
      // Its times stay in local time.
    }
  }
  return (tzid, wall) => {
    const zone = zones.get(tzid.trim());
    if (zone === undefined) return null;
    try {
      const at = new Date(wall);
      const time = ICAL.Time.fromData(
        {
          year: at.getUTCFullYear(),
          month: at.getUTCMonth() + 1,
          day: at.getUTCDate(),
          hour: at.getUTCHours(),
          minute: at.getUTCMinutes(),
          second: at.getUTCSeconds(),
        },
        zone,
      );
      const instant = time.toUnixTime() * 1000;
      return Number.isFinite(instant) ? instant : null;
    } catch {
      return null;
    }
  };
}
