import { X } from "lucide-react";
import { uiText } from "../i18n";
import { IconButton } from "./kit/Button";
import { dismissSnackbar } from "./snackbars";
import { uiStore } from "./uiStore";

/** The in-app snackbars, newest at the bottom, above every dialog. */
export function SnackbarStack() {
  const toasts = uiStore((s) => s.toasts);
  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed right-5 bottom-5 z-[60] flex flex-col items-end gap-2"
    >
      {toasts.map((t) => (
        <div
          key={t.id}
          className="pointer-events-auto flex max-w-[420px] items-center gap-3 rounded-full border border-glass bg-raised py-1.5 pr-1.5 pl-4 text-[13px] text-fg shadow-pop animate-rise"
        >
          <span className="min-w-0 flex-1">{t.text}</span>
          {t.action && (
            <button
              type="button"
              className="shrink-0 rounded-full px-2 py-1 font-medium text-lavender-fg hover:bg-hover"
              onClick={() => {
                t.action?.run();
                dismissSnackbar(t.id);
              }}
            >
              {t.action.label}
            </button>
          )}
          <IconButton label={uiText.common.close} size="sm" tip={false} onClick={() => dismissSnackbar(t.id)}>
            <X size={14} />
          </IconButton>
        </div>
      ))}
    </div>
  );
}
