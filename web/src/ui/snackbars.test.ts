import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dismissSnackbar, showSnackbar } from "./snackbars";
import { createUiStore, type UiStore } from "./uiStore";

let store: UiStore;
const texts = () => store.getState().toasts.map((t) => t.text);

beforeEach(() => {
  vi.useFakeTimers();
  store = createUiStore({ search: "", storage: () => null, now: () => new Date(0) });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("snackbars", () => {
  it("keep the last three, oldest first, and give growing ids", () => {
    for (const t of ["a", "b", "c", "d"]) showSnackbar(t, undefined, store);
    expect(texts()).toEqual(["b", "c", "d"]);
    const ids = store.getState().toasts.map((t) => t.id);
    expect(ids[0]).toBeLessThan(ids[1]);
    expect(ids[1]).toBeLessThan(ids[2]);
  });

  it("each leaves 3 s after it was shown, or 6 s with an action, whatever happens to the others", () => {
    const undo = { label: "Undo", run: vi.fn() };
    showSnackbar("plain", undefined, store); // t = 0, gone at 3000
    vi.advanceTimersByTime(1000);
    showSnackbar("with action", undo, store); // t = 1000, gone at 7000
    vi.advanceTimersByTime(1000);
    showSnackbar("later", undefined, store); // t = 2000, gone at 5000

    vi.advanceTimersByTime(999); // 2999
    expect(texts()).toEqual(["plain", "with action", "later"]);
    vi.advanceTimersByTime(1); // 3000
    expect(texts()).toEqual(["with action", "later"]);
    vi.advanceTimersByTime(2000); // 5000
    expect(texts()).toEqual(["with action"]);
    vi.advanceTimersByTime(1999); // 6999
    expect(texts()).toEqual(["with action"]);
    vi.advanceTimersByTime(1); // 7000
    expect(texts()).toEqual([]);
    expect(undo.run).not.toHaveBeenCalled();
  });

  it("a pushed-out or dismissed snackbar's timer removes nothing else", () => {
    showSnackbar("a", undefined, store);
    const a = store.getState().toasts[0].id;
    dismissSnackbar(a, store);
    dismissSnackbar(a, store);
    expect(texts()).toEqual([]);
    vi.advanceTimersByTime(2000);
    for (const t of ["b", "c", "d", "e"]) showSnackbar(t, undefined, store); // "b" pushed out at once
    expect(texts()).toEqual(["c", "d", "e"]);
    vi.advanceTimersByTime(1000); // a's timer fires now: nothing of the others goes
    expect(texts()).toEqual(["c", "d", "e"]);
    vi.advanceTimersByTime(2000);
    expect(texts()).toEqual([]);
  });

  it("a lapsing action loses its button but keeps its text and its 6 s, one lapsed at once gets 3 s; a removed snackbar stops watching", () => {
    let lapse = () => undefined as void;
    const stops: string[] = [];
    const lapsing = (name: string, atOnce = false) => ({
      label: "Undo",
      run: vi.fn(),
      watch: (lapsed: () => void) => {
        if (atOnce) lapsed();
        else lapse = lapsed;
        return () => stops.push(name);
      },
    });
    const shown = () => store.getState().toasts.map((t) => (t.action ? `${t.text} [${t.action.label}]` : t.text));

    showSnackbar("gone at once", lapsing("first", true), store);
    expect(shown()).toEqual(["gone at once"]);
    expect(stops).toEqual(["first"]);
    showSnackbar("deleted", lapsing("second"), store);
    expect(shown()).toEqual(["gone at once", "deleted [Undo]"]);
    vi.advanceTimersByTime(1000);
    lapse();
    expect(shown()).toEqual(["gone at once", "deleted"]);
    expect(stops).toEqual(["first", "second"]);
    vi.advanceTimersByTime(1999); // the one without a button from the start leaves at 3 s
    expect(shown()).toEqual(["gone at once", "deleted"]);
    vi.advanceTimersByTime(1);
    expect(shown()).toEqual(["deleted"]);
    vi.advanceTimersByTime(2999);
    expect(shown()).toEqual(["deleted"]);
    vi.advanceTimersByTime(1);
    expect(shown()).toEqual([]);

    showSnackbar("dismissed", lapsing("third"), store);
    dismissSnackbar(store.getState().toasts[0].id, store);
    showSnackbar("pushed out", lapsing("fourth"), store);
    for (const t of ["a", "b", "c"]) showSnackbar(t, undefined, store);
    expect(stops).toEqual(["first", "second", "third", "fourth"]);
  });
});
