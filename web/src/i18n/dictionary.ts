import type { enText } from "./en";
import type { ruText } from "./ru";

// `satisfies` in en.ts already rejects a missing, extra or mistyped entry, but plain
// assignability lets a formatter take fewer arguments than its Russian twin. Requiring
// assignability both ways closes that gap: any difference turns the type into `never`,
// and every use of a dictionary as `Dictionary` stops compiling.
type SameShape<A, B> = [A] extends [B] ? ([B] extends [A] ? A : never) : never;

/** The shape of a UI text dictionary, the same for every language. */
export type Dictionary = SameShape<typeof ruText, typeof enText>;
