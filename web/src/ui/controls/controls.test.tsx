// @vitest-environment jsdom
import { act, useState } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { uiText } from "../../i18n";
import { Modal } from "../kit/Modal";
import { button, cleanup, click, render, stubPopupMeasures } from "../testRender";
import { DateField } from "./DateField";
import { DatePicker } from "./DatePicker";
import { NumberStepper } from "./NumberStepper";
import { SegmentedControl } from "./SegmentedControl";
import { Select } from "./Select";
import { TagInput } from "./TagInput";
import { TimePicker } from "./TimePicker";

beforeAll(stubPopupMeasures);
afterEach(cleanup);

/** Types into a controlled input the way a browser does: the value, then an input event. */
function type(el: Element | null, text: string): void {
  const input = el as HTMLInputElement;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function key(el: Element | null, k: string): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true });
  act(() => {
    el!.dispatchEvent(event);
  });
  return event;
}

function focus(el: Element | null): void {
  act(() => (el as HTMLElement).focus());
}

function blur(el: Element | null): void {
  act(() => (el as HTMLElement).blur());
}

function Controlled<T>({
  initial,
  children,
}: {
  initial: T;
  children: (value: T, set: (v: T) => void) => React.ReactNode;
}) {
  const [value, setValue] = useState(initial);
  return <>{children(value, setValue)}</>;
}

describe("NumberStepper", () => {
  function stepper(min: number, max: number, initial: number) {
    const reported: number[] = [];
    render(
      <Controlled initial={initial}>
        {(v, set) => (
          <NumberStepper value={v} min={min} max={max} label="n" onChange={(n) => (reported.push(n), set(n))} />
        )}
      </Controlled>,
    );
    return { reported, box: document.querySelector('input[aria-label="n"]') as HTMLInputElement };
  }

  it("lets a number be typed digit by digit above a minimum of 5, clamping on leaving the box", () => {
    const { reported, box } = stepper(5, 30, 7);
    focus(box);
    type(box, "1");
    expect(box.value).toBe("1");
    type(box, "12");
    expect(reported).toEqual([12]);
    type(box, "120");
    blur(box);
    expect(reported).toEqual([12, 30]);
    expect(box.value).toBe("30");
  });

  it.each([
    ["0", 1],
    ["", 1],
    ["400", 365],
  ])("commits the typed %j as %d", (typed, expected) => {
    const { reported, box } = stepper(1, 365, 10);
    focus(box);
    type(box, typed);
    key(box, "Enter");
    expect(reported.at(-1)).toBe(expected);
  });

  it("reports 12 for 1, a letter and 2, and steps with the buttons and arrows within the bounds", () => {
    const { reported, box } = stepper(1, 3, 1);
    expect(button("−")!.disabled).toBe(true);
    click(button("+"));
    click(button("+"));
    expect(button("+")!.disabled).toBe(true);
    key(box, "ArrowDown");
    expect(reported).toEqual([2, 3, 2]);
    cleanup();
    const wide = stepper(1, 365, 1);
    focus(wide.box);
    type(wide.box, "1");
    type(wide.box, "1x");
    type(wide.box, "1x2");
    expect(wide.box.value).toBe("12");
    expect(wide.reported.at(-1)).toBe(12);
  });
});

describe("TagInput", () => {
  function tags(initial: string[], suggestions: [string, number][] = []) {
    const changes: (readonly string[])[] = [];
    render(
      <Controlled initial={initial as readonly string[]}>
        {(v, set) => (
          <TagInput value={v} suggestions={suggestions} label="tags" onChange={(t) => (changes.push(t), set(t))} />
        )}
      </Controlled>,
    );
    const box = document.querySelector('input[aria-label="tags"]') as HTMLInputElement;
    const chips = () => [...document.querySelectorAll("span.rounded-full")].map((c) => c.textContent);
    return { changes, box, chips };
  }

  it("adds the typed tag at once when the box is left", () => {
    const { box, chips } = tags([]);
    focus(box);
    type(box, "#yoga");
    blur(box);
    expect(chips()).toEqual(["#yoga"]);
    expect(box.value).toBe("");
  });

  it("adds the pieces before commas, keeps tags differing in case, and Backspace removes the last", () => {
    const { box, chips } = tags(["Sport"]);
    focus(box);
    type(box, "sport, run,walk");
    expect(chips()).toEqual(["#Sport", "#sport", "#run"]);
    expect(box.value).toBe("walk");
    key(box, "Enter");
    type(box, "");
    key(box, "Backspace");
    expect(chips()).toEqual(["#Sport", "#sport", "#run"]);
  });

  it("adds the highlighted suggestion on Enter and moves the highlight with wrapping arrows", () => {
    const { box, chips } = tags(
      [],
      [
        ["art", 3],
        ["start", 2],
        ["party", 1],
      ],
    );
    focus(box);
    type(box, "ar");
    const options = () =>
      [...document.querySelectorAll('[role="option"]')].map(
        (o) => `${o.textContent}${o.hasAttribute("data-highlighted") ? "*" : ""}`,
      );
    expect(options()).toEqual(["#art3*", "#start2", "#party1"]);
    key(box, "ArrowUp");
    expect(options().at(-1)).toBe("#party1*");
    key(box, "ArrowDown");
    expect(options()[0]).toBe("#art3*");
    key(box, "ArrowDown");
    key(box, "Enter");
    expect(chips()).toEqual(["#start"]);
  });

  it("lets Enter and Tab through when there is nothing to add", () => {
    const { box } = tags([]);
    expect(key(box, "Enter").defaultPrevented).toBe(false);
    expect(key(box, "Tab").defaultPrevented).toBe(false);
    type(box, "x");
    expect(key(box, "Tab").defaultPrevented).toBe(true);
  });

  it("closes its suggestions on Escape without closing the dialog around it", () => {
    const onOpenChange = vi.fn();
    render(
      <Modal open onOpenChange={onOpenChange} title="T">
        <TagInput value={[]} suggestions={[["art", 1]]} label="tags" onChange={() => undefined} />
      </Modal>,
    );
    const box = document.querySelector('input[aria-label="tags"]') as HTMLInputElement;
    focus(box);
    expect(document.querySelector('[role="option"]')).not.toBeNull();
    key(box, "Escape");
    expect(document.querySelector('[role="option"]')).toBeNull();
    expect(onOpenChange).not.toHaveBeenCalled();
    key(box, "Escape");
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});

describe("TimePicker", () => {
  function picker(value: string, timeFormat = "24") {
    const onChange = vi.fn();
    render(<TimePicker value={value} onChange={onChange} label="start" timeFormat={timeFormat} />);
    click(document.querySelector('button[aria-label="start"]'));
    return { onChange, box: document.querySelector('input[aria-label="start"]') as HTMLInputElement };
  }

  it("marks an unreadable typed time and ignores Enter on it, then reports a readable one", () => {
    const { onChange, box } = picker("09:10");
    expect(box.placeholder).toBe("09:10");
    type(box, "25");
    expect(box.getAttribute("aria-invalid")).toBe("true");
    key(box, "Enter");
    expect(onChange).not.toHaveBeenCalled();
    type(box, "0930");
    expect(box.hasAttribute("aria-invalid")).toBe(false);
    key(box, "Enter");
    expect(onChange).toHaveBeenCalledWith("09:30");
    expect(document.querySelector('[role="listbox"]')).toBeNull();
  });

  it("shows slots in the 12-hour format but reports them in 24-hour form", () => {
    const { onChange } = picker("09:00", "12");
    const slot = document.querySelector('[data-time="09:00"]')!;
    expect(slot.textContent).toBe("9:00 AM");
    expect(slot.getAttribute("aria-selected")).toBe("true");
    click(document.querySelector('[data-time="13:45"]'));
    expect(onChange).toHaveBeenCalledWith("13:45");
  });

  it("marks an impossible value instead of showing it as a time", () => {
    render(<TimePicker value="27:90" onChange={() => undefined} label="end" timeFormat="24" />);
    expect(document.querySelector('button[aria-label="end"]')!.getAttribute("aria-invalid")).toBe("true");
  });
});

describe("DateField", () => {
  it("clears with the cross without opening the calendar", () => {
    const onChange = vi.fn();
    render(<DateField value="2025-03-05" onChange={onChange} clearable label="until" weekStart={1} />);
    click(document.querySelector(`[aria-label="${uiText.picker.clear}"]`));
    expect(onChange).toHaveBeenCalledWith("");
    expect(document.querySelector('[role="grid"]')).toBeNull();
  });

  it("reports a picked day as text and keeps days before min disabled", () => {
    const onChange = vi.fn();
    render(<DateField value="2025-03-05" min="2025-03-04" onChange={onChange} label="d" weekStart={1} />);
    click(document.querySelector('button[aria-label="d"]'));
    expect((document.querySelector('[data-day="2025-03-03"]') as HTMLButtonElement).disabled).toBe(true);
    expect(document.activeElement?.getAttribute("data-day")).toBe("2025-03-05");
    key(document.activeElement, "ArrowDown");
    expect(document.activeElement?.getAttribute("data-day")).toBe("2025-03-12");
    key(document.activeElement, "Enter");
    expect(onChange).toHaveBeenCalledWith("2025-03-12");
  });

  it("marks a value that names no day", () => {
    render(<DateField value="2025-02-30" onChange={() => undefined} label="d" weekStart={1} />);
    const trigger = document.querySelector('button[aria-label="d"]')!;
    expect(trigger.getAttribute("aria-invalid")).toBe("true");
    expect(trigger.textContent).toBe("2025-02-30");
  });
});

describe("DatePicker", () => {
  const tabbable = () =>
    [...document.querySelectorAll('[role="gridcell"][tabindex="0"]')].map((d) => d.getAttribute("data-day"));

  it("keeps one day of the shown month tabbable after the month arrows, and the keys go on from it", () => {
    render(<DatePicker selected={new Date(2025, 2, 5)} onSelect={() => undefined} weekStart={1} />);
    expect(tabbable()).toEqual(["2025-03-05"]);
    click(button(uiText.period.next));
    click(button(uiText.period.next));
    expect(tabbable()).toEqual(["2025-05-05"]);
    click(button(uiText.period.prev));
    expect(tabbable()).toEqual(["2025-04-05"]);
    key(document.querySelector('[tabindex="0"]'), "ArrowRight");
    expect(document.activeElement?.getAttribute("data-day")).toBe("2025-04-06");
    expect(tabbable()).toEqual(["2025-04-06"]);
  });

  it("moves the tabbable day to the last day of a shorter month", () => {
    render(<DatePicker selected={new Date(2025, 0, 31)} onSelect={() => undefined} weekStart={1} />);
    click(button(uiText.period.next));
    expect(tabbable()).toEqual(["2025-02-28"]);
  });
});

describe("Select", () => {
  it("shows the option equal as text and reports the option's own value", () => {
    const onChange = vi.fn();
    render(
      <Select
        value={"15" as unknown as number}
        options={[
          { value: 5, label: "5 min" },
          { value: 15, label: "15 min" },
        ]}
        onChange={onChange}
        label="r"
        placeholder="—"
      />,
    );
    expect(document.querySelector('button[aria-label="r"]')!.textContent).toBe("15 min");
    cleanup();
    render(<Select value={7} options={[{ value: 5, label: "5 min" }]} onChange={onChange} label="r" placeholder="—" />);
    expect(document.querySelector('button[aria-label="r"]')!.textContent).toBe("—");
  });
});

describe("SegmentedControl highlight", () => {
  // jsdom lays nothing out: each option reports its place from its text.
  const kept = (["offsetLeft", "offsetWidth"] as const).map(
    (name) => [name, Object.getOwnPropertyDescriptor(HTMLElement.prototype, name)] as const,
  );
  afterAll(() => {
    for (const [name, d] of kept) if (d) Object.defineProperty(HTMLElement.prototype, name, d);
  });
  beforeAll(() => {
    const place = (el: HTMLElement) =>
      el.getAttribute("role") === "radio" ? Number(el.textContent?.replace(/\D/g, "") || 0) : 0;
    Object.defineProperty(HTMLElement.prototype, "offsetLeft", {
      configurable: true,
      get() {
        return place(this) * 50;
      },
    });
    Object.defineProperty(HTMLElement.prototype, "offsetWidth", {
      configurable: true,
      get() {
        return place(this) > 0 ? 40 : 0;
      },
    });
  });

  it("sits under the chosen option and follows a new choice", () => {
    const options = [1, 2, 3].map((n) => ({ value: n, label: `o${n}` }));
    const { container, rerender } = render(<SegmentedControl value={2} options={options} onChange={() => undefined} />);
    const box = () => container.querySelector<HTMLElement>("span[aria-hidden]");
    expect(box()?.style.transform).toBe("translate(100px, 0px)");
    expect(box()?.style.width).toBe("40px");
    rerender(<SegmentedControl value={3} options={options} onChange={() => undefined} />);
    expect(box()?.style.transform).toBe("translate(150px, 0px)");
  });
});
