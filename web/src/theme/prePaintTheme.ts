// The theme decision made before the first paint. index.html carries the same
// steps as an inline script (it must run before any module loads); a test
// runs that script against this function so the two cannot drift apart.

export const THEME_STORAGE_KEY = "trelvik.theme";

/** What the pre-paint step touches, so tests can hand in a refusing storage. */
export interface PrePaintEnv {
  readonly root: Pick<Element, "setAttribute">;
  readTheme(): string | null;
  prefersDark(): boolean;
  readonly hash: string;
}

export function prePaintTheme(env: PrePaintEnv): void {
  try {
    const stored = env.readTheme() || "system";
    const dark = stored === "dark" || (stored === "system" && env.prefersDark());
    env.root.setAttribute("data-theme", dark ? "dark" : "light");
    if (env.hash === "#widget") env.root.setAttribute("data-widget", "");
  } catch {
    // Storage refused (or no media queries): start dark, like the host's window.
    env.root.setAttribute("data-theme", "dark");
  }
}
