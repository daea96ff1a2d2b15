/**
 * Runs `task` once the next frame is painted: a timer set from the frame
 * callback fires after the paint, so the screen's redraw of the same change
 * does not wait for it. Without frames (a hidden page, tests) a plain task.
 */
export function afterNextFrame(task: () => void): { cancel(): void } {
  let timer: ReturnType<typeof setTimeout> | null = null;
  if (typeof requestAnimationFrame !== "function") {
    timer = setTimeout(task, 0);
    return { cancel: () => clearTimeout(timer ?? undefined) };
  }
  // A page that is not drawn gets no frames: the timer stands in after a while.
  const fallback = setTimeout(() => {
    cancelAnimationFrame(frame);
    task();
  }, 250);
  const frame = requestAnimationFrame(() => {
    clearTimeout(fallback);
    timer = setTimeout(task, 0);
  });
  return {
    cancel: () => {
      cancelAnimationFrame(frame);
      clearTimeout(fallback);
      if (timer !== null) clearTimeout(timer);
    },
  };
}
