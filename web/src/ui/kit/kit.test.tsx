// @vitest-environment jsdom
import { act, useState } from "react";
import { setNonce } from "get-nonce";
import { afterEach, describe, expect, it, vi } from "vitest";
import { uiText } from "../../i18n";
import { button, cleanup, click, pressEscape, render } from "../testRender";
import { Button, IconButton } from "./Button";
import { Field, Input } from "./Input";
import { Modal } from "./Modal";
import { Switch } from "./Switch";
import { TooltipProvider } from "./Tooltip";

afterEach(() => {
  cleanup();
  document.head.innerHTML = "";
});

describe("Button", () => {
  it("is a plain button by default, so it never submits a form", () => {
    const submit = vi.fn((e: SubmitEvent) => e.preventDefault());
    const { container } = render(
      <form onSubmit={(e) => submit(e.nativeEvent as SubmitEvent)}>
        <Button>Go</Button>
      </form>,
    );
    const b = container.querySelector("button");
    expect(b?.type).toBe("button");
    click(b);
    expect(submit).not.toHaveBeenCalled();
  });

  it.each([
    [undefined, undefined, ["border-glass", "h-9"]],
    ["primary", "sm", ["bg-fg", "h-8"]],
    ["accent", "md", ["bg-lavender", "text-ink"]],
    ["ghost", "md", ["text-muted"]],
    ["danger", "sm", ["bg-now", "text-white"]],
  ] as const)("variant %s size %s", (variant, size, classes) => {
    const { container } = render(
      <Button variant={variant} size={size} className="extra" data-x="1">
        x
      </Button>,
    );
    const b = container.querySelector("button")!;
    for (const c of [...classes, "extra"]) expect(b.classList).toContain(c);
    expect(b.dataset.x).toBe("1");
  });
});

describe("IconButton", () => {
  function focusAndFindTip(node: React.ReactNode): string | null {
    render(<TooltipProvider delayDuration={0}>{node}</TooltipProvider>);
    const b = document.querySelector("button")!;
    act(() => b.focus());
    return document.querySelector('[role="tooltip"]')?.textContent ?? null;
  }

  it.each([
    ["the label when no tip is given", undefined, "Close"],
    ["the tip when given", "Close (Esc)", "Close (Esc)"],
    ["no tooltip for tip false", false, null],
  ] as const)("shows %s", (_name, tip, expected) => {
    const shown = focusAndFindTip(
      <IconButton label="Close" tip={tip}>
        <svg />
      </IconButton>,
    );
    expect(button("Close")).not.toBeNull();
    expect(shown).toBe(expected);
  });
});

function pressOn(el: Element | null): void {
  if (!el) throw new Error("nothing to press");
  act(() => {
    el.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, cancelable: true, button: 0 }));
    el.dispatchEvent(new MouseEvent("pointerup", { bubbles: true, cancelable: true, button: 0 }));
    el.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 }));
  });
}

describe("Modal", () => {
  function Owner({ closable, description }: { closable: boolean; description?: string }) {
    const [open, setOpen] = useState(true);
    return (
      <Modal open={open} onOpenChange={(next) => closable && setOpen(next)} title="Title" description={description}>
        <Input aria-label="name" />
      </Modal>
    );
  }

  it("repeats the title as a hidden description when there is none", () => {
    render(<Owner closable />);
    const d = document.querySelector('[role="dialog"]')!;
    const described = document.getElementById(d.getAttribute("aria-describedby") ?? "");
    expect(described?.textContent).toBe("Title");
    expect(described?.classList).toContain("sr-only");
  });

  it("shows a given description", () => {
    render(<Owner closable description="Details" />);
    const d = document.querySelector('[role="dialog"]')!;
    expect(document.getElementById(d.getAttribute("aria-describedby") ?? "")?.textContent).toBe("Details");
  });

  it.each([
    ["the close button", () => click(button(uiText.common.close))],
    ["Escape", () => pressEscape()],
    ["a press on the backdrop", () => pressOn(document.querySelector(".bg-overlay"))],
  ])("%s asks the owner, who decides", async (_name, close) => {
    // The dialog watches for outside presses from one task after it opens and
    // dismisses one task after the click.
    const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));
    render(<Owner closable={false} />);
    await settle();
    close();
    await settle();
    expect(document.querySelector('[role="dialog"]')).not.toBeNull();
    cleanup();
    render(<Owner closable />);
    await settle();
    close();
    await settle();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it("renders a body only for children and a footer only when given", () => {
    render(<Modal open onOpenChange={() => {}} title="T" hideClose footer={<Button>OK</Button>} />);
    const d = document.querySelector('[role="dialog"]')!;
    expect(d.querySelector(".overflow-y-auto")).toBeNull();
    expect(d.querySelector(".border-t")?.textContent).toBe("OK");
    expect(button(uiText.common.close)).toBeNull();
  });

  it("gives the scroll lock's style element the document's nonce", () => {
    setNonce("987654321");
    render(<Owner closable />);
    const injected = [...document.head.querySelectorAll("style")];
    expect(injected.length).toBeGreaterThan(0);
    for (const s of injected) expect(s.getAttribute("nonce")).toBe("987654321");
  });
});

describe("Switch", () => {
  it("reports the flipped value and carries its label as its name", () => {
    const onChange = vi.fn();
    const { rerender } = render(<Switch checked={false} onChange={onChange} label="Start with the system" />);
    const sw = document.querySelector('[role="switch"]')!;
    expect(sw.getAttribute("aria-label")).toBe("Start with the system");
    expect(sw.getAttribute("aria-checked")).toBe("false");
    click(sw);
    expect(onChange).toHaveBeenCalledWith(true);
    rerender(<Switch checked onChange={onChange} label="Start with the system" />);
    expect(sw.getAttribute("aria-checked")).toBe("true");
    click(sw);
    expect(onChange).toHaveBeenLastCalledWith(false);
  });
});

describe("Field", () => {
  it("labels its control and shows the hint only when given", () => {
    const { container } = render(
      <>
        <Field label="Title" hint="Shown in the calendar">
          <Input />
        </Field>
        <Field label="Place">
          <Input />
        </Field>
      </>,
    );
    const [first, second] = container.querySelectorAll("label");
    expect(first.querySelector("input")).not.toBeNull();
    expect(first.textContent).toBe("TitleShown in the calendar");
    expect(second.querySelectorAll("span")).toHaveLength(1);
  });
});
