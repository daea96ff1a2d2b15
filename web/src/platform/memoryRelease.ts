// The web process holds on to what a screen left behind (its rows, their
// occurrences, compiled code) until WebKit's own memory check, every half
// minute, finds it over its threshold. The main window asks for that memory
// back itself: a few seconds after the person has settled on a screen or a
// period, and when the window is hidden to the tray. The occurrences
// remembered for ranges no shown screen holds go first.
import { forgetUnheldRanges } from "../model/expansionCache";
import { uiStore, type UiState } from "../ui/uiStore";
import { releaseMemory, settledRelease } from "./releaseMemory";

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

/** Starts the releases; the returned function stops them. */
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
