import { joinClassNames } from "../classNames";

/** Select, date and time triggers look like an input, lavender while their popup is open. */
export function triggerClass(open: boolean, invalid = false): string {
  return joinClassNames(
    "flex h-9 w-full items-center gap-2 rounded-[12px] border bg-surface px-3 text-left text-[14px] text-fg",
    "transition-[border-color,box-shadow] duration-150 focus-visible:outline-none",
    invalid
      ? "border-now"
      : open
        ? "border-lavender shadow-[0_0_0_3px_rgb(196_181_253_/_0.18)]"
        : "border-glass hover:border-faint focus-visible:border-lavender",
  );
}

/** Panels of the calendar and time popups. */
export const popupPanelClass =
  "z-50 rounded-[16px] border border-glass bg-raised shadow-pop animate-pop-in text-fg outline-none";
