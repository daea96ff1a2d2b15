// Identifiers and time stamps: the only two model functions that read the
// platform (its random source and its clock), so everything else stays pure.

/** A random version-4 UUID in lower case. */
export function newId(): string {
  return globalThis.crypto.randomUUID();
}

/** The current moment as ISO 8601 in UTC with milliseconds and "Z". */
export function nowIso(): string {
  return new Date().toISOString();
}
