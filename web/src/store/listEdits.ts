// List edits that keep identity where nothing changed: an unchanged list is
// the very same list, so the undo history and the screens see no change.

interface Identified {
  readonly id: string;
}

/** Each record replaces the one with its id in place; new ids are appended in order. */
export function upsertById<T extends Identified>(list: readonly T[], records: readonly T[]): readonly T[] {
  if (records.length === 0) return list;
  const out = [...list];
  const at = new Map(out.map((r, i) => [r.id, i]));
  for (const record of records) {
    const i = at.get(record.id);
    if (i === undefined) {
      at.set(record.id, out.length);
      out.push(record);
    } else {
      out[i] = record;
    }
  }
  return out;
}

export function removeWhere<T>(list: readonly T[], gone: (record: T) => boolean): readonly T[] {
  const out = list.filter((r) => !gone(r));
  return out.length === list.length ? list : out;
}

export function mapChanged<T>(list: readonly T[], change: (record: T) => T): readonly T[] {
  let changed = false;
  const out = list.map((r) => {
    const next = change(r);
    changed ||= next !== r;
    return next;
  });
  return changed ? out : list;
}

/** The next position: the greatest plus 1, or 0 for an empty list. */
export function nextPosition(list: readonly { readonly position: number }[]): number {
  let greatest = -1;
  for (const r of list) if (typeof r.position === "number" && r.position > greatest) greatest = r.position;
  return greatest + 1;
}

export interface ListDiff<T> {
  /** Records of the target that are not the very record the current list holds under their id. */
  readonly upserts: readonly T[];
  /** Ids the current list holds and the target lacks. */
  readonly removals: readonly string[];
}

export function diffById<T extends Identified>(current: readonly T[], target: readonly T[]): ListDiff<T> {
  const now = new Map(current.map((r) => [r.id, r]));
  const kept = new Set(target.map((r) => r.id));
  return {
    upserts: target.filter((r) => now.get(r.id) !== r),
    removals: current.filter((r) => !kept.has(r.id)).map((r) => r.id),
  };
}
