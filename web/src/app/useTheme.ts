// The theme hook of the main window and the widget.
import { useEffect } from "react";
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
