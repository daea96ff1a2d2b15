/**
 * Russian counts take one of three forms: 1, 21, 101 the first; 2–4, 22, 34 the second;
 * 0, 5–20, 25, 111 the third (the teens never take the first two).
 */
export function russianPlural(n: number, one: string, few: string, many: string): string {
  const i = Math.abs(n) % 10;
  const a = Math.abs(n) % 100;
  if (i === 1 && a !== 11) return one;
  if (i >= 2 && i <= 4 && (a < 12 || a > 14)) return few;
  return many;
}

/** English has the singular for exactly one and the plural for everything else, 0 included. */
export function englishPlural(n: number, singular: string, plural: string = singular + "s"): string {
  return n === 1 ? singular : plural;
}
