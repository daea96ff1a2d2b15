/**
 * What the one-line summary of a set of occurrences is made of. It matches the occurrence
 * summary of the model (tags are [tag, number] pairs, most frequent first).
 */
export interface SummaryInput {
  count: number;
  minutes: number;
  done: number;
  tags: ReadonlyArray<readonly [string, number]>;
}

/**
 * Splits a length in minutes into whole hours and minutes. Fractions round half up; negative
 * or non-numeric lengths count as 0, so a bad value never prints as "NaN" or "-5".
 */
export function splitDuration(minutes: number): { h: number; m: number } {
  const t = Number.isFinite(minutes) ? Math.max(0, Math.round(minutes)) : 0;
  return { h: Math.floor(t / 60), m: t % 60 };
}

/** The parts of a summary line that exist, joined the way every screen shows them. */
export function joinParts(parts: ReadonlyArray<string>): string {
  return parts.filter((p) => p !== "").join(" · ");
}

export function upperFirst(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
