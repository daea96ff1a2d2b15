import { beforeEach, describe, expect, it } from "vitest";
import { askConfirm, askSeriesScope } from "./questions";
import { createUiStore, type UiStore } from "./uiStore";

let store: UiStore;
beforeEach(() => {
  store = createUiStore({ search: "", storage: () => null, now: () => new Date(0) });
});

const question = { title: "Delete?", text: "It goes for good.", ok: "Delete" };

describe("askConfirm", () => {
  it.each([true, false])("opens the request and settles with %s after clearing it", async (answer) => {
    const pending = askConfirm({ ...question, danger: true }, store);
    const request = store.getState().confirm;
    expect(request).toMatchObject({ ...question, danger: true });
    request?.resolve(answer);
    expect(store.getState().confirm).toBeNull();
    await expect(pending).resolves.toBe(answer);
  });

  it("is not dangerous unless asked", () => {
    void askConfirm(question, store);
    expect(store.getState().confirm?.danger).toBe(false);
  });

  it("a replaced request answers false and leaves the newer one open", async () => {
    const first = askConfirm(question, store);
    const firstRequest = store.getState().confirm;
    const second = askConfirm({ ...question, title: "Second?" }, store);
    await expect(first).resolves.toBe(false);
    expect(store.getState().confirm?.title).toBe("Second?");

    // A late answer through the old request changes nothing.
    firstRequest?.resolve(true);
    expect(store.getState().confirm?.title).toBe("Second?");

    store.getState().confirm?.resolve(true);
    await expect(second).resolves.toBe(true);
    expect(store.getState().confirm).toBeNull();
  });

  it("only the first answer counts", async () => {
    const pending = askConfirm(question, store);
    const request = store.getState().confirm;
    request?.resolve(true);
    const next = askConfirm(question, store); // asked by the caller's continuation
    request?.resolve(false);
    await expect(pending).resolves.toBe(true);
    expect(store.getState().confirm).not.toBeNull();
    store.getState().confirm?.resolve(false);
    await expect(next).resolves.toBe(false);
  });
});

describe("askSeriesScope", () => {
  it.each(["one", "all", null] as const)("settles with %s after clearing the question", async (answer) => {
    const pending = askSeriesScope(store);
    store.getState().series?.resolve(answer);
    expect(store.getState().series).toBeNull();
    await expect(pending).resolves.toBe(answer);
  });

  it("a replaced question answers null", async () => {
    const first = askSeriesScope(store);
    const second = askSeriesScope(store);
    await expect(first).resolves.toBeNull();
    expect(store.getState().series).not.toBeNull();
    store.getState().series?.resolve("all");
    await expect(second).resolves.toBe("all");
  });
});
