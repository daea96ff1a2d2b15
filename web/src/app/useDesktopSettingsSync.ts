// Keeps the host's close-to-tray flag and the global shortcut equal to the
// settings, from the moment the data store is ready.
import { useEffect } from "react";
import { invoke, registerGlobalShortcut } from "../platform/bridge";
import { useDataStore } from "../store/dataStore";
import { shortcutStartText } from "../screens/settings/settingsFlows";
import { showSnackbar } from "../ui/snackbars";

export function useDesktopSettingsSync(): void {
  const ready = useDataStore((s) => s.ready);
  const trayMode = useDataStore((s) => s.settings.trayMode);
  const shortcut = useDataStore((s) => s.settings.globalShortcut);

  useEffect(() => {
    if (!ready) return;
    void invoke("set_close_to_tray", { value: trayMode }).catch(() => undefined);
  }, [ready, trayMode]);

  useEffect(() => {
    if (!ready) return;
    void registerGlobalShortcut(shortcut).then((held) => {
      if (held !== true) showSnackbar(shortcutStartText(shortcut, held));
    });
  }, [ready, shortcut]);
}
