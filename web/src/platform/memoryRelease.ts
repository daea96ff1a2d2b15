// The web process holds on to what a screen left behind (its rows, their
// occurrences, compiled code) until WebKit's own memory check, every half
// minute, finds it over its threshold. The main window asks for that memory
// back itself: a few seconds after the person has settled on a screen or a
// period, and when the window is hidden to the tray. The occurrences
// remembered for ranges no shown screen holds go first.
import { forgetUnheldRanges } from "../model/expansionCache";
import { uiStore, type UiState } from "../ui/uiStore";

/** How long the screen and its period stay the same before the release. */
export const SETTLED_MS = 5000;

interface ReleaseShell {
  releaseMemory?: () => void;
}

interface Deps {
  shell: () => ReleaseShell | undefined;
  subscribe: (listener: (state: UiState, previous: UiState) => void) => () => void;
  doc: Pick<Document, "addEventListener" | "removeEventListener" | "visibilityState">;
}

const defaults = (): Deps => ({
  shell: () => window.__TRELVIK_IPC__ as ReleaseShell | undefined,
  subscribe: (listener) => uiStore.subscribe(listener),
  doc: document,
});

/** Starts the releases; the returned function stops them. */
export function startMemoryRelease(deps: Deps = defaults()): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const release = () => {
    timer = undefined;
    forgetUnheldRanges();
    deps.shell()?.releaseMemory?.();
  };
  const unsubscribe = deps.subscribe((state, previous) => {
    if (state.view === previous.view && state.cursor.getTime() === previous.cursor.getTime()) return;
    clearTimeout(timer);
    timer = setTimeout(release, SETTLED_MS);
  });
  const onVisibility = () => {
    if (deps.doc.visibilityState !== "hidden") return;
    clearTimeout(timer);
    release();
  };
  deps.doc.addEventListener("visibilitychange", onVisibility);
  return () => {
    clearTimeout(timer);
    unsubscribe();
    deps.doc.removeEventListener("visibilitychange", onVisibility);
  };
}
