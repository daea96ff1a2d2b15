// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { HOLD_LIMIT_MS, holdTypedKeys, pourTypedKeys, takeTypedKeys } from "./typedKeys";

function type(keys: string, target: EventTarget = document.body, extra: KeyboardEventInit = {}): KeyboardEvent[] {
  return [...keys].map((key) => {
    const e = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...extra });
    target.dispatchEvent(e);
    return e;
  });
}

afterEach(() => {
  takeTypedKeys();
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("keys typed before the dialog's field has the focus", () => {
  it("are held from the shortcut on and handed over once, Cyrillic included", () => {
    const behind = vi.fn();
    window.addEventListener("keydown", behind);
    holdTypedKeys();
    const events = type("Быстро");
    // Not a character: keeps its meaning.
    document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    expect(events.every((e) => e.defaultPrevented)).toBe(true);
    expect(behind).toHaveBeenCalledTimes(1); // only Enter reached the page behind
    expect(takeTypedKeys()).toBe("Быстро");
    expect(takeTypedKeys()).toBe("");
    type("x");
    expect(takeTypedKeys()).toBe(""); // no longer held
    window.removeEventListener("keydown", behind);
  });

  it("leave alone what a focused field or a modifier combination gets", () => {
    const input = document.body.appendChild(document.createElement("input"));
    holdTypedKeys();
    type("ab");
    type("c", document.body, { ctrlKey: true });
    const [inField] = type("d", input);
    expect(inField.defaultPrevented).toBe(false);
    type("e"); // holding ended when a field had the focus
    expect(takeTypedKeys()).toBe("ab");
  });

  it("go to the end of the field at once, with an input event for its owner", () => {
    const input = document.body.appendChild(document.createElement("input"));
    input.value = "Ша";
    const changed = vi.fn();
    input.addEventListener("input", () => changed(input.value));
    holdTypedKeys();
    type("блон");
    pourTypedKeys(input);
    expect(input.value).toBe("Шаблон");
    expect(changed).toHaveBeenCalledWith("Шаблон");
    expect(input.selectionStart).toBe(6);
  });

  it("are dropped when no dialog takes them in time", () => {
    vi.useFakeTimers();
    holdTypedKeys();
    type("zz");
    vi.advanceTimersByTime(HOLD_LIMIT_MS);
    const [late] = type("y");
    expect(late.defaultPrevented).toBe(false);
    expect(takeTypedKeys()).toBe("");
  });
});
