// Which root a window draws and the loading of its code. Nothing here needs
// React: the entry evaluates this before React's own code, so a window's code
// (and the main window's data) is on its way while that code still runs.
import type { ComponentType } from "react";
import { languageInForce, languageLoaded } from "../i18n/language";
import { getRepository } from "../store/repository";

export type WindowRoot = "toast" | "widget" | "main";

export type RootModule = Promise<{ default: ComponentType }>;
export type RootLoaders = Record<WindowRoot, () => RootModule>;

/** Exact matches only: "#Widget" or "#widget2" belong to the main window. */
export function rootForFragment(hash: string): WindowRoot {
  if (hash === "#toast") return "toast";
  if (hash === "#widget") return "widget";
  return "main";
}

export const rootLoaders: RootLoaders = {
  toast: () => import("../toast/ToastWindow"),
  widget: () => import("../widget/Widget"),
  main: () => {
    // The data loads while the main window's code is fetched and first drawn,
    // not after: the screens wait on both (measured ~350 ms earlier warm).
    // The ready steps (the window's show among them) follow the data, not
    // the frame's first drawing: a window started afresh is hidden until
    // that show, and its first paint waited for it.
    getRepository({ readAll: true }).catch(() => undefined);
    const store = import("../store/dataStore");
    const app = import("./App");
    // Not awaited by the store's start: its first notice (a restore's
    // outcome) comes 600 ms after the data, and this first module is there
    // long before.
    void import("../flows/storeSnackbars").then((s) => s.showStoreSnackbars());
    void store.then(async (m) => {
      await m.initDataStore();
      const { runMainReadySteps } = await import("./startup");
      runMainReadySteps(
        m.dataStore.getState().settings.language,
        () => void app.then((a) => a.preloadModules()).catch(() => undefined),
      );
    });
    void import("../platform/memoryRelease").then((m) => m.startMemoryRelease());
    return app;
  },
};

/**
 * Asks for the root's module once the page's texts are in force. In Russian
 * that is now, not a task later: a promise callback would run only after the
 * whole entry, React included, has been evaluated.
 */
export function startRoot(hash: string, loaders: RootLoaders = rootLoaders): RootModule {
  const load = loaders[rootForFragment(hash)];
  return languageInForce ? load() : languageLoaded.then(load);
}
