// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings } from "../model/records";
import { FakeStorage } from "../i18n/testStorage";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const invoke = vi.fn(async (..._: unknown[]) => undefined);
vi.mock("../platform/bridge", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

const { dataStore } = await import("../store/dataStore");
const { useTheme, useWindowBackground } = await import("./useTheme");

// The desktop's colour scheme as the media query reports it, switchable.
function fakeScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  vi.stubGlobal("matchMedia", () => ({
    get matches() {
      return dark;
    },
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
  }));
  return {
    set(value: boolean) {
      dark = value;
      act(() => listeners.forEach((fn) => fn()));
    },
  };
}

function MainHooks() {
  useTheme();
  useWindowBackground();
  return null;
}

const sentColours = () =>
  invoke.mock.calls
    .filter((c) => c[0] === "plugin:window|set_background_color")
    .map((c) => (c[1] as { color: string }).color);

describe("the window background", () => {
  let style: HTMLStyleElement;
  let root: ReturnType<typeof createRoot>;
  beforeEach(() => {
    vi.stubGlobal("localStorage", new FakeStorage());
    style = document.createElement("style");
    style.textContent = `:root { --c-bg: #0a0a0a; } :root[data-theme="light"] { --c-bg: #f4f4f3; }`;
    document.head.append(style);
    invoke.mockClear();
    root = createRoot(document.createElement("div"));
  });
  afterEach(() => {
    act(() => root.unmount());
    style.remove();
    document.documentElement.removeAttribute("data-theme");
    vi.unstubAllGlobals();
  });

  const start = (theme: string) => {
    dataStore.setState({ ready: true, settings: { ...defaultSettings, theme } });
    act(() => root.render(<MainHooks />));
  };

  it("follows the desktop's scheme while the theme is system", () => {
    const scheme = fakeScheme(false);
    start("system");
    expect(sentColours().at(-1)).toBe("#f4f4f3");
    scheme.set(true);
    expect(document.documentElement.dataset.theme).toBe("dark");
    expect(sentColours().at(-1)).toBe("#0a0a0a");
    scheme.set(false);
    expect(sentColours().at(-1)).toBe("#f4f4f3");
  });

  it("keeps a chosen theme's background when the desktop's scheme changes, and follows the setting", () => {
    const scheme = fakeScheme(false);
    start("dark");
    expect(sentColours()).toEqual(["#0a0a0a"]);
    scheme.set(true);
    scheme.set(false);
    expect(sentColours()).toEqual(["#0a0a0a"]);
    act(() => dataStore.setState({ settings: { ...defaultSettings, theme: "light" } }));
    expect(sentColours()).toEqual(["#0a0a0a", "#f4f4f3"]);
  });
});
