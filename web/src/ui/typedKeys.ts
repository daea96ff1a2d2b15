// Keys typed right after a shortcut that opens a dialog would reach the page
// behind it until the dialog's text field has the focus (its module may
// still be loading on the first opening). They are held here from the
// shortcut on and handed to that field once it has the focus.

/** Holding ends on its own after this long without a field taking the keys. */
export const HOLD_LIMIT_MS = 10_000;

let held: string[] = [];
let stopListening: (() => void) | null = null;
let limit: ReturnType<typeof setTimeout> | null = null;

function isField(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable;
}

function stop(): void {
  stopListening?.();
  stopListening = null;
  if (limit !== null) clearTimeout(limit);
  limit = null;
}

/** Starts holding the printable keys typed while no text field has the focus. */
export function holdTypedKeys(target: Window = window): void {
  stop();
  held = [];
  const onKey = (e: KeyboardEvent) => {
    // A field that already has the focus takes the keys itself.
    if (isField(e.target)) return stop();
    if (e.ctrlKey || e.altKey || e.metaKey || e.isComposing || e.key.length !== 1) return;
    e.preventDefault();
    e.stopPropagation();
    held.push(e.key);
  };
  target.addEventListener("keydown", onKey, true);
  stopListening = () => target.removeEventListener("keydown", onKey, true);
  limit = setTimeout(() => {
    stop();
    held = [];
  }, HOLD_LIMIT_MS);
}

/** The keys held since the shortcut (empty when none), and no more holding. */
export function takeTypedKeys(): string {
  stop();
  const text = held.join("");
  held = [];
  return text;
}

/**
 * Puts the held keys at the end of the field as if typed there: its value
 * changes at once (keys typed next follow them) and its input event tells a
 * controlled field's owner.
 */
export function pourTypedKeys(field: HTMLInputElement | HTMLTextAreaElement | null): void {
  const typed = takeTypedKeys();
  if (!typed || !field) return;
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value")?.set?.call(field, field.value + typed);
  field.setSelectionRange(field.value.length, field.value.length);
  field.dispatchEvent(new Event("input", { bubbles: true }));
}
