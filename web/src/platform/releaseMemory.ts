// The web process's release of what its pages no longer hold (its caches,
// the JS heap's garbage, the freed pages), asked for by a page once it has
// settled after making much garbage. Nothing happens without the host's
// web extension.

interface ReleaseShell {
  releaseMemory?: () => void;
}

/** How long a page stays still before the release. */
export const SETTLED_MS = 5000;

export function releaseMemory(): void {
  (window.__TRELVIK_IPC__ as ReleaseShell | undefined)?.releaseMemory?.();
}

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
