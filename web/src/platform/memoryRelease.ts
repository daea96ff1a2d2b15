// The web process holds on to what a screen left behind (its rows, their
// occurrences, compiled code) until WebKit's own memory check, every half
// minute, finds it over its threshold. A page asks for that memory back
// itself once it has settled after making much garbage: the main window a
// few seconds after the person has settled on a screen or a period, and when
// it is hidden to the tray. The occurrences remembered for ranges no shown
// screen holds go first.
import { forgetUnheldRanges } from "../model/expansionCache";
import { uiStore, type UiState } from "../ui/uiStore";
import { releaseMemory } from "./bridge";

/** How long a page stays still before the release. */
export const SETTLED_MS = 5000;

/** One release SETTLED_MS after the last request. */
export function settledRelease(release: () => void = releaseMemory): { request(): void; cancel(): void } {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    request: () => {
      clearTimeout(timer);
      timer = setTimeout(release, SETTLED_MS);
    },
    cancel: () => clearTimeout(timer),
  };
}

interface Deps {
  release: () => void;
  subscribe: (listener: (state: UiState, previous: UiState) => void) => () => void;
  doc: Pick<Document, "addEventListener" | "removeEventListener" | "visibilityState">;
}

const defaults = (): Deps => ({
  release: releaseMemory,
  subscribe: (listener) => uiStore.subscribe(listener),
  doc: document,
});

/** Starts the main window's releases; the returned function stops them. */
export function startMemoryRelease(deps: Deps = defaults()): () => void {
  const release = () => {
    forgetUnheldRanges();
    deps.release();
  };
  const settled = settledRelease(release);
  const unsubscribe = deps.subscribe((state, previous) => {
    if (state.view !== previous.view || state.cursor.getTime() !== previous.cursor.getTime()) settled.request();
  });
  const onVisibility = () => {
    if (deps.doc.visibilityState !== "hidden") return;
    settled.cancel();
    release();
  };
  deps.doc.addEventListener("visibilitychange", onVisibility);
  return () => {
    settled.cancel();
    unsubscribe();
    deps.doc.removeEventListener("visibilitychange", onVisibility);
  };
}
