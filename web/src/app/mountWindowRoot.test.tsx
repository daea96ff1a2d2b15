// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { uiLanguage } from "../i18n";
import { documentStyleNonce, mountWindowRoot } from "./mountWindowRoot";
import { languageInForce } from "../i18n/language";
import { rootForFragment, startRoot, type RootLoaders } from "./windowRoots";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("rootForFragment", () => {
  it.each([
    ["", "main"],
    ["#", "main"],
    ["#toast", "toast"],
    ["#widget", "widget"],
    ["#Widget", "main"],
    ["#TOAST", "main"],
    ["#widget2", "main"],
    ["#widget/", "main"],
    ["#toast?x=1", "main"],
    ["#home", "main"],
  ])("%j → %s", (hash, root) => {
    expect(rootForFragment(hash)).toBe(root);
  });

  it("is not affected by the query part of the address", () => {
    expect(rootForFragment(new URL("trelvik://localhost/index.html?view=week#widget").hash)).toBe("widget");
    expect(rootForFragment(new URL("trelvik://localhost/index.html?view=week").hash)).toBe("main");
  });
});

function fakeLoaders(): RootLoaders & { calls: string[] } {
  const calls: string[] = [];
  const make = (name: string) => () => {
    calls.push(name);
    return Promise.resolve({ default: () => <p data-root={name}>{name}</p> });
  };
  return { calls, toast: make("toast"), widget: make("widget"), main: make("main") };
}

async function mountAt(hash: string, loaders: RootLoaders) {
  window.location.hash = hash;
  await act(async () => {
    mountWindowRoot(document, loaders);
  });
  // lazy() settles over a few microtasks
  await act(async () => {
    await new Promise((r) => setTimeout(r, 0));
  });
}

describe("mountWindowRoot", () => {
  beforeEach(() => {
    document.documentElement.lang = "ru";
    document.body.innerHTML = '<div id="root"></div>';
  });
  afterEach(() => {
    window.location.hash = "";
  });

  it.each([
    ["#toast", "toast"],
    ["#widget", "widget"],
    ["", "main"],
    ["#Widget", "main"],
  ])("at %j loads and renders only the %s root", async (hash, root) => {
    const loaders = fakeLoaders();
    await mountAt(hash, loaders);
    expect(loaders.calls).toEqual([root]);
    expect(document.querySelector("#root [data-root]")?.getAttribute("data-root")).toBe(root);
  });

  it("sets the page language and suppresses the browser's context menu everywhere", async () => {
    document.documentElement.lang = "xx";
    await mountAt("#toast", fakeLoaders());
    expect(document.documentElement.lang).toBe(uiLanguage);

    document.body.insertAdjacentHTML("beforeend", '<input id="field"><textarea id="area"></textarea>');
    for (const target of [document.body, document.getElementById("field")!, document.getElementById("area")!]) {
      const e = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      target.dispatchEvent(e);
      expect(e.defaultPrevented).toBe(true);
    }
  });
});

describe("documentStyleNonce", () => {
  it.each([
    ['<style nonce="1234567">x{}</style>', "1234567"],
    ['<style nonce="__STYLE_NONCE__">x{}</style>', undefined],
    ["<style>x{}</style>", undefined],
    ["", undefined],
  ])("%s → %s", (head, nonce) => {
    document.head.innerHTML = head;
    expect(documentStyleNonce(document)).toBe(nonce);
  });

  afterEach(() => {
    document.head.innerHTML = "";
  });
});

describe("startRoot", () => {
  it("asks for the root's module at once in a Russian start, not a task later (the entry's evaluation would come first)", () => {
    expect(languageInForce).toBe(true);
    const loaders = fakeLoaders();
    void startRoot("#widget", loaders);
    expect(loaders.calls).toEqual(["widget"]);
  });
});
