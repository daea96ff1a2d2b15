// The theme hook of the main window and the widget.
import { useEffect } from "react";
import { invoke } from "../platform/bridge";
import { useDataStore } from "../store/dataStore";
import { applyTheme, followSystemScheme } from "./theme";

export function useTheme(): void {
  // Before the store has loaded, the setting is only its default: applying it
  // would undo the pre-paint theme and overwrite the remembered one.
  const ready = useDataStore((s) => s.ready);
  const theme = useDataStore((s) => s.settings.theme);
  useEffect(() => {
    if (!ready) return;
    const apply = () => applyTheme(theme);
    apply();
    return followSystemScheme(apply);
  }, [ready, theme]);
}

function sendWindowBackground(): void {
  const color = getComputedStyle(document.documentElement).getPropertyValue("--c-bg").trim();
  if (color) void invoke("plugin:window|set_background_color", { color }).catch(() => undefined);
}

/**
 * Gives the host the page's background for its window, which shows it where
 * the page has not painted yet (a hidden page gets no frames, so a first show
 * paints after the map), again whenever the theme changes: the setting, and
 * with "system" the desktop's scheme. Called after useTheme, whose listener
 * is added first, so the new theme is on the document when this one reads it.
 */
export function useWindowBackground(): void {
  const ready = useDataStore((s) => s.ready);
  const theme = useDataStore((s) => s.settings.theme);
  useEffect(() => {
    sendWindowBackground();
    return theme === "system" ? followSystemScheme(sendWindowBackground) : undefined;
  }, [ready, theme]);
}
