import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeStorage } from "../i18n/testStorage";
import { at, makeEvent } from "../model/testEvents";
import { occurrencesIn } from "../screens/period/useOccurrences";
import { runReadySteps, type StartupDeps } from "./startup";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(answers: Record<string, unknown> = {}, storage: Record<string, string> = {}) {
  const log: string[] = [];
  const store = new FakeStorage(storage);
  const deps: StartupDeps = {
    invoke: async (command, args) => {
      log.push(args ? `${command} ${JSON.stringify(args)}` : command);
      const answer = answers[command];
      if (answer instanceof Error) throw answer;
      return answer ?? null;
    },
    currentWindow: async () => ({
      show: async () => void log.push("show"),
      setFocus: async () => void log.push("focus"),
    }),
    preload: () => log.push("preload"),
    storage: () => store,
    language: "ru",
    checkLanguage: (setting, d) => {
      log.push(`language ${setting}`);
      void d.sendTrayLabels({ open: "Открыть", widget: "Мини-виджет", quit: "Выход" });
    },
    reload: () => log.push("reload"),
  };
  return { log, deps };
}

describe("runReadySteps", () => {
  it("shows and focuses the window from a task, without waiting for a frame, then preloads at 800 ms", async () => {
    const raf = vi.fn();
    vi.stubGlobal("requestAnimationFrame", raf);
    const { log, deps } = setup({ launched_hidden: false });
    runReadySteps(deps);
    expect(log).toEqual(["language ru", 'set_tray_labels {"open":"Открыть","widget":"Мини-виджет","quit":"Выход"}']);
    await vi.advanceTimersByTimeAsync(0);
    expect(log.slice(2)).toEqual(["launched_hidden", "show", "focus"]);
    await vi.advanceTimersByTimeAsync(799);
    expect(log).not.toContain("preload");
    await vi.advanceTimersByTimeAsync(1);
    expect(log.at(-1)).toBe("preload");
    expect(raf).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });

  it.each([
    ["launched hidden", { launched_hidden: true }],
    ["the question failing", { launched_hidden: new Error("no") }],
  ])("leaves the window alone when %s", async (_name, answers) => {
    const { log, deps } = setup(answers);
    runReadySteps(deps);
    await vi.advanceTimersByTimeAsync(10);
    expect(log).not.toContain("show");
  });

  it.each([
    ["a widget used before", { "trelvik.widget-used": "1" }, true],
    ["a widget never used", {}, false],
    ["an empty mark", { "trelvik.widget-used": "" }, false],
  ])("prepares the widget after 3 s only for %s", async (_name, storage, prepared) => {
    const { log, deps } = setup({}, storage);
    runReadySteps(deps);
    await vi.advanceTimersByTimeAsync(2999);
    expect(log).not.toContain("prepare_widget");
    await vi.advanceTimersByTimeAsync(1);
    expect(log.includes("prepare_widget")).toBe(prepared);
  });

  it("skips the widget when storage cannot be read, and its clean-up cancels what is still pending", async () => {
    const { log, deps } = setup({}, { "trelvik.widget-used": "1" });
    deps.storage = () => {
      throw new DOMException("denied", "SecurityError");
    };
    runReadySteps(deps);
    await vi.advanceTimersByTimeAsync(3000);
    expect(log).not.toContain("prepare_widget");
    const second = setup({}, { "trelvik.widget-used": "1" });
    runReadySteps(second.deps)();
    await vi.advanceTimersByTimeAsync(5000);
    expect(second.log.filter((l) => l === "preload" || l === "prepare_widget" || l === "show")).toEqual([]);
  });
});

describe("occurrencesIn", () => {
  it("keeps the visible schedules' events that carry a filtered tag", () => {
    const schedules = [
      { id: "s1", name: "", color: "", icon: "", visible: true, position: 0, createdAt: "" },
      { id: "s2", name: "", color: "", icon: "", visible: false, position: 1, createdAt: "" },
    ];
    const events = [
      makeEvent({ id: "a", tags: ["sport"] }),
      makeEvent({ id: "b", tags: ["work"] }),
      makeEvent({ id: "c", scheduleId: "s2", tags: ["sport"] }),
    ];
    const keys = (filter: string[]) =>
      occurrencesIn(schedules, events, filter, at("2026-03-02"), at("2026-03-03")).map((o) => o.event.id);
    expect(keys([])).toEqual(["a", "b"]);
    expect(keys(["sport"])).toEqual(["a"]);
  });
});
