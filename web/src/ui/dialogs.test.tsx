// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { uiText } from "../i18n";
import { ConfirmDialog } from "./ConfirmDialog";
import { askConfirm, askSeriesScope } from "./questions";
import { SeriesDialog } from "./SeriesDialog";
import { SnackbarStack } from "./SnackbarStack";
import { showSnackbar } from "./snackbars";
import { button, cleanup, click, pressEscape, render } from "./testRender";
import { uiStore } from "./uiStore";

afterEach(() => {
  cleanup();
  uiStore.setState({ confirm: null, series: null, toasts: [] });
  vi.useRealTimers();
});

function ask<T>(question: () => Promise<T>): Promise<T> {
  let pending!: Promise<T>;
  act(() => {
    pending = question();
  });
  return pending;
}

const dialog = () => document.querySelector('[role="dialog"]');

describe("ConfirmDialog", () => {
  const question = { title: "Delete the event?", text: "It goes for good.", ok: "Delete" };

  it("shows the request with the confirm button focused and answers true", async () => {
    render(<ConfirmDialog />);
    expect(dialog()).toBeNull();
    const answer = ask(() => askConfirm(question));
    expect(dialog()?.textContent).toContain(question.title);
    expect(dialog()?.textContent).toContain(question.text);
    const ok = button("Delete");
    expect(document.activeElement).toBe(ok);
    // No close button in the corner: only cancel and confirm.
    expect(button(uiText.common.close)).toBeNull();
    click(ok);
    await expect(answer).resolves.toBe(true);
    expect(dialog()).toBeNull();
  });

  it.each([
    ["the cancel button", () => click(button(uiText.confirm.cancel))],
    ["Escape", () => pressEscape()],
  ])("%s answers false", async (_name, act) => {
    render(<ConfirmDialog />);
    const answer = ask(() => askConfirm(question));
    act();
    await expect(answer).resolves.toBe(false);
    expect(uiStore.getState().confirm).toBeNull();
    expect(dialog()).toBeNull();
  });

  it.each([
    [true, "bg-now"],
    [false, "bg-fg"],
  ])("danger %s paints the confirm button %s", (danger, fill) => {
    render(<ConfirmDialog />);
    void ask(() => askConfirm({ ...question, danger }));
    expect(button("Delete")?.className.split(" ")).toContain(fill);
  });
});

describe("SeriesDialog", () => {
  it.each([
    [uiText.series.one, "one"],
    [uiText.series.all, "all"],
    [uiText.confirm.cancel, null],
  ])("%s answers %s", async (label, expected) => {
    render(<SeriesDialog />);
    const answer = ask(() => askSeriesScope());
    expect(dialog()?.textContent).toContain(uiText.series.title);
    expect(dialog()?.textContent).toContain(uiText.series.text);
    click(button(label));
    await expect(answer).resolves.toBe(expected);
    expect(dialog()).toBeNull();
  });

  it("focuses the whole-series button and answers null on Escape", async () => {
    render(<SeriesDialog />);
    const answer = ask(() => askSeriesScope());
    expect(document.activeElement).toBe(button(uiText.series.all));
    pressEscape();
    await expect(answer).resolves.toBeNull();
  });
});

describe("SnackbarStack", () => {
  it("runs the action once, dismisses the snackbar, and its timer later finds nothing", () => {
    vi.useFakeTimers();
    render(<SnackbarStack />);
    const run = vi.fn();
    act(() => {
      showSnackbar("Event deleted", { label: "Undo", run });
      showSnackbar("Saved");
    });
    const stack = document.querySelector('[role="status"]');
    expect(stack?.getAttribute("aria-live")).toBe("polite");
    expect([...(stack?.children ?? [])].map((c) => c.querySelector("span")?.textContent)).toEqual([
      "Event deleted",
      "Saved",
    ]);

    click(button("Undo"));
    expect(run).toHaveBeenCalledTimes(1);
    expect(stack?.textContent).not.toContain("Event deleted");
    expect(button("Undo")).toBeNull();

    act(() => vi.advanceTimersByTime(6000));
    expect(run).toHaveBeenCalledTimes(1);
    expect(stack?.children).toHaveLength(0);
  });

  it("the close button dismisses only its own snackbar", () => {
    render(<SnackbarStack />);
    act(() => {
      showSnackbar("first");
      showSnackbar("second");
    });
    const closes = [...document.querySelectorAll(`button[aria-label="${uiText.common.close}"]`)];
    expect(closes).toHaveLength(2);
    click(closes[0]);
    expect(uiStore.getState().toasts.map((t) => t.text)).toEqual(["second"]);
  });
});
