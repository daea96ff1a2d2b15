import { Minus, Square, X } from "lucide-react";
import { useEffect, useState } from "react";
import { uiText } from "../i18n/language";
import { currentWindow, framelessWindow, type WindowHandle } from "../platform/bridge";
import { joinClassNames } from "../ui/classNames";

const base = "inline-flex h-10 w-[46px] items-center justify-center text-muted transition-colors duration-150";

function TwoSquares() {
  return (
    <svg
      width="12"
      height="12"
      viewBox="0 0 12 12"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.1"
      aria-hidden="true"
    >
      <rect x="1" y="3" width="8" height="8" rx="1" />
      <path d="M3 3V2a1 1 0 0 1 1-1h6a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1H9" />
    </svg>
  );
}

/** Minimise, maximise and close of the frameless window; nothing outside the desktop shell. */
export function WindowControls() {
  const [win, setWin] = useState<WindowHandle | null>(null);
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | null = null;
    void (async () => {
      const handle = await currentWindow().catch(() => null);
      if (!handle || !live) return;
      setWin(handle);
      const read = () =>
        void handle.isMaximized().then(
          (m) => live && setMaximized(m === true),
          () => undefined,
        );
      read();
      const stop = await handle.onResized(read).catch(() => null);
      if (live) unlisten = stop;
      else stop?.();
    })();
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);

  if (!framelessWindow()) return null;
  const run = (op: (w: WindowHandle) => Promise<unknown>) => () => {
    if (win) void op(win).catch(() => undefined);
  };
  return (
    <div className="flex shrink-0">
      <button
        type="button"
        aria-label={uiText.window.minimize}
        className={joinClassNames(base, "hover:bg-hover hover:text-fg")}
        onClick={run((w) => w.minimize())}
      >
        <Minus size={14} />
      </button>
      <button
        type="button"
        aria-label={uiText.window.maximize}
        data-maximized={maximized || undefined}
        className={joinClassNames(base, "hover:bg-hover hover:text-fg")}
        onClick={run((w) => w.toggleMaximize())}
      >
        {maximized ? <TwoSquares /> : <Square size={11} />}
      </button>
      <button
        type="button"
        aria-label={uiText.window.close}
        className={joinClassNames(base, "hover:bg-now hover:text-white")}
        onClick={run((w) => w.close())}
      >
        <X size={15} />
      </button>
    </div>
  );
}
