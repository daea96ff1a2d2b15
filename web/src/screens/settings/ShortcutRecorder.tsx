import { useEffect, useRef, useState } from "react";
import { uiText } from "../../i18n/language";
import { joinClassNames } from "../../ui/classNames";
import { Kbd } from "../../ui/kit/marks";
import { shortcutFromKeyEvent } from "./shortcutFromKeyEvent";

export interface ShortcutRecorderProps {
  value: string;
  onChange(accelerator: string): void;
}

/** Shows the accelerator as key caps; a click records a new one. */
export function ShortcutRecorder({ value, onChange }: ShortcutRecorderProps) {
  const [recording, setRecording] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  useEffect(() => {
    if (!recording) return;
    // Caught before every other handler, so the window's own keys stay quiet while recording.
    const onKey = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.code === "Escape" || e.key === "Escape") {
        setRecording(false);
        return;
      }
      const accelerator = shortcutFromKeyEvent(e);
      if (accelerator === null) return;
      setRecording(false);
      onChangeRef.current(accelerator);
    };
    const stop = () => setRecording(false);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("blur", stop);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("blur", stop);
    };
  }, [recording]);

  return (
    <button
      ref={button}
      type="button"
      aria-label={uiText.settings.shortcut}
      data-recording={recording ? "" : undefined}
      onClick={() => setRecording(true)}
      onBlur={() => setRecording(false)}
      className={joinClassNames(
        "inline-flex h-8 items-center gap-1 rounded-full border px-3 text-[13px] transition-colors duration-150",
        recording ? "border-lavender text-fg" : "border-glass hover:bg-hover",
      )}
    >
      {recording ? uiText.settings.shortcutRecord : value.split("+").map((part) => <Kbd key={part}>{part}</Kbd>)}
    </button>
  );
}
