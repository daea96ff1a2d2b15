// The entry's first import, evaluated before React's code (some 200 KB of
// script): the window's root module, and the main window's database and
// first modules, are asked for while that code runs.
import { languageInForce } from "../i18n/language";
import { detectPlatform, FLUSH_EVENT, installPlatform, invoke, listenEvent } from "../platform/bridge";
import { writeAllPending } from "../store/pendingWrites";
import { importFirstModules, loadPageFaces } from "./firstModules";
import { rootForFragment, startRoot, type RootModule } from "./windowRoots";

function start(): RootModule | undefined {
  if (typeof location === "undefined") return undefined;
  // Chosen before anything reaches the desktop: the main window's data is asked for below.
  installPlatform(detectPlatform());
  // An English start waits for its texts before any window code is evaluated.
  if (languageInForce && rootForFragment(location.hash) === "main") importFirstModules(document);
  if (rootForFragment(location.hash) === "main") loadPageFaces(document);
  answerFlushRequests();
  return startRoot(location.hash);
}

// Every window's page, whatever it shows: the host waits for each answer
// (a short while at most) before it ends.
function answerFlushRequests(): void {
  listenEvent(FLUSH_EVENT, () => {
    void writeAllPending()
      .then(() => invoke("flushed"))
      .catch(() => undefined);
  }).catch(() => undefined);
}

export const startedRoot = start();
// The mount reports a failure; it must not count as unhandled before then.
startedRoot?.catch(() => undefined);
