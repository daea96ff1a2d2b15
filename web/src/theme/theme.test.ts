// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeStorage } from "../i18n/testStorage";
import { applyTheme, followSystemScheme, resolveTheme } from "./theme";

// A switchable system preference, as the media query reports it.
function fakeScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
  };
  vi.stubGlobal("matchMedia", () => query);
  return {
    set(value: boolean) {
      dark = value;
      listeners.forEach((fn) => fn());
    },
    listeners,
  };
}

describe("theme", () => {
  let storage: FakeStorage;
  beforeEach(() => {
    storage = new FakeStorage();
    vi.stubGlobal("localStorage", storage);
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["system", true, "dark"],
    ["system", false, "light"],
    ["light", true, "light"],
    ["dark", false, "dark"],
  ])("resolveTheme(%s) with a dark system %s gives %s", (theme, dark, expected) => {
    fakeScheme(dark);
    expect(resolveTheme(theme)).toBe(expected);
  });

  it("follows a system switch while set to system, and keeps the raw setting stored", () => {
    const scheme = fakeScheme(false);
    const apply = () => applyTheme("system");
    apply();
    const stop = followSystemScheme(apply);
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    scheme.set(true);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(storage.getItem("trelvik.theme")).toBe("system");
    stop();
    expect(scheme.listeners.size).toBe(0);
  });

  it("still sets the attribute when storage refuses the write", () => {
    fakeScheme(false);
    vi.stubGlobal("localStorage", {
      setItem: () => {
        throw new Error("quota");
      },
    });
    expect(() => applyTheme("dark")).not.toThrow();
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
  });
});
