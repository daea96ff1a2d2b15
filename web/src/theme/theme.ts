// The colour theme: the setting resolved against the system's preference,
// put on the document and kept for the next window's first paint.
import { THEME_STORAGE_KEY } from "./prePaintTheme";

export type ResolvedTheme = "dark" | "light";

const DARK_QUERY = "(prefers-color-scheme: dark)";

function darkQuery(): MediaQueryList | null {
  try {
    return typeof matchMedia === "function" ? matchMedia(DARK_QUERY) : null;
  } catch {
    return null;
  }
}

/** "system" follows the system's preference; "light" and "dark" stand for themselves. */
export function resolveTheme(theme: string): ResolvedTheme {
  if (theme === "light" || theme === "dark") return theme;
  return darkQuery()?.matches === true ? "dark" : "light";
}

/** Sets `data-theme` and remembers the raw setting; a refused storage write changes nothing else. */
export function applyTheme(theme: string, root: Element = document.documentElement): void {
  root.setAttribute("data-theme", resolveTheme(theme));
  try {
    localStorage.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // The next window paints from its own default; this one is right already.
  }
}

/** Re-applies the theme on every change of the system's preference; answers the removal. */
export function followSystemScheme(apply: () => void): () => void {
  const query = darkQuery();
  if (!query) return () => undefined;
  query.addEventListener("change", apply);
  return () => query.removeEventListener("change", apply);
}
