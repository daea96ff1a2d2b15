// Opening a dialog closes every tooltip: a tip under a pointer that does not
// move would otherwise stay above the dialog until the pointer moves.
import { useEffect } from "react";

const closers = new Set<() => void>();
let openDialogs = 0;

/** Calls `close` when a dialog opens; answers the unsubscribe. */
export function onDialogOpened(close: () => void): () => void {
  closers.add(close);
  return () => {
    closers.delete(close);
  };
}

/** True while a dialog stands over `el`: a tip for it would show above the dialog. */
export function coveredByDialog(el: Element | null): boolean {
  return openDialogs > 0 && el?.closest('[role="dialog"], [role="alertdialog"]') == null;
}

/** Every dialog calls this with its open state. */
export function useDialogClosesTooltips(open: boolean): void {
  useEffect(() => {
    if (!open) return;
    openDialogs++;
    for (const close of [...closers]) close();
    return () => {
      openDialogs--;
    };
  }, [open]);
}
