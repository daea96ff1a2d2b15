import { Check } from "lucide-react";
import { uiText } from "../../i18n/language";
import type { Occurrence } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import { joinClassNames } from "../../ui/classNames";
import { isDone } from "./occurrenceState";

/** Round checkbox of one occurrence's done mark; its clicks and keys never reach the row around it. */
export function DoneCheckbox({ occ, className }: { occ: Occurrence; className?: string }) {
  const checked = isDone(occ);
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={checked}
      aria-label={checked ? uiText.menu.undone : uiText.menu.done}
      className={joinClassNames(
        "inline-flex size-5 shrink-0 items-center justify-center rounded-full border transition-colors duration-150",
        checked ? "border-mint bg-mint text-ink" : "border-faint hover:border-muted",
        className,
      )}
      onClick={(e) => {
        e.stopPropagation();
        void dataStore.getState().toggleDone(occ.event.id, occ.date);
      }}
      onKeyDown={(e) => e.stopPropagation()}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {checked && <Check size={12} strokeWidth={3} />}
    </button>
  );
}
