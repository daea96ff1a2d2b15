/**
 * The first index in [0, length) at which `before` turns false, for a
 * `before` that is true for a leading run of indices and false after it
 * (length when it never turns): a binary search over any sorted list.
 */
export function partitionPoint(length: number, before: (index: number) => boolean): number {
  let lo = 0;
  let hi = length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (before(mid)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}
