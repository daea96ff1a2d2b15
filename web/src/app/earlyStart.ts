// The entry's first import, evaluated before React's code (some 200 KB of
// script): the window's root module, and the main window's database and
// first modules, are asked for while that code runs.
import { languageInForce } from "../i18n/language";
import { detectPlatform, installPlatform } from "../platform/bridge";
import { importFirstModules, loadPageFaces } from "./firstModules";
import { rootForFragment, startRoot, type RootModule } from "./windowRoots";

function start(): RootModule | undefined {
  if (typeof location === "undefined") return undefined;
  // Chosen before anything reaches the desktop: the main window's data is asked for below.
  installPlatform(detectPlatform());
  // An English start waits for its texts before any window code is evaluated.
  if (languageInForce && rootForFragment(location.hash) === "main") importFirstModules(document);
  if (rootForFragment(location.hash) === "main") loadPageFaces(document);
  return startRoot(location.hash);
}

export const startedRoot = start();
// The mount reports a failure; it must not count as unhandled before then.
startedRoot?.catch(() => undefined);
