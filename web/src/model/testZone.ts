// Tests that build local moments are written for one time zone. Running them
// under another would fail in confusing ways, so they stop at once instead.

export const TEST_ZONE = "Europe/Moscow";
export const DST_TEST_ZONE = "Europe/Berlin";

export function requireTimeZone(zone: string): void {
  const actual = Intl.DateTimeFormat().resolvedOptions().timeZone;
  if (actual !== zone) {
    throw new Error(`These cases are written for ${zone}: run them with TZ=${zone} (the zone is ${actual})`);
  }
}
