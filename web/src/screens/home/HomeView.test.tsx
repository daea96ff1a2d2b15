// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { focusStore } from "../../focus";
import { uiText } from "../../i18n/language";
import { at } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { $, renderView, resetViews, setData, spans } from "../testViews";
import HomeView from "./HomeView";

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(() => {
  focusStore.getState().stop();
  resetViews();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const DAY = "2026-03-04";

/** Half a minute past `now`: a second clock ticks on between the minutes. */
function showAt(now: string) {
  vi.useFakeTimers({
    now: at(now).getTime() + 30_000,
    toFake: ["Date", "setInterval", "clearInterval", "setTimeout", "clearTimeout"],
  });
  setData(spans(`${DAY}T10:00/${DAY}T11:00`));
  renderView(<HomeView />);
}

describe("home between the minutes", () => {
  // The greeting is worked out once per render of the whole screen.
  const screenRenders = () => vi.spyOn(uiText.home, "greeting");

  it("a second changes the dot alone; the time left follows the minute without the screen", () => {
    showAt(`${DAY}T10:15`);
    const renders = screenRenders();
    const dot = () => $("[data-hero] [data-pulse]").dataset.pulse;
    const pulse = [dot()];
    for (let second = 1; second <= 4; second++) {
      act(() => vi.advanceTimersByTime(1000));
      pulse.push(dot());
    }
    expect(pulse).toEqual(["full", "dim", "full", "dim", "full"]);
    expect($("[data-minutes-left]").textContent).toBe("45 мин");
    expect(renders).not.toHaveBeenCalled();
    // 10:16:00: the minute the card's texts may change at.
    act(() => vi.advanceTimersByTime(26_000));
    expect($("[data-minutes-left]").textContent).toBe("44 мин");
    expect(renders).toHaveBeenCalledTimes(1);
  });

  it("the running focus timer's digits follow each second while the screen stays as it was", () => {
    showAt(`${DAY}T10:15`);
    act(() => focusStore.getState().startFree());
    const renders = screenRenders();
    const timer = () => $("[role=timer]").getAttribute("aria-label");
    const before = timer();
    act(() => vi.advanceTimersByTime(3000));
    expect(timer()).not.toBe(before);
    expect(renders).not.toHaveBeenCalled();
  });

  it("paused, the dial stands still and only its label steps with the second", () => {
    showAt(`${DAY}T10:15`);
    act(() => focusStore.getState().startFree());
    act(() => focusStore.getState().pause());
    // The ring is drawn once per render of the dial.
    const dialRenders = vi.spyOn(uiText.focus, "round");
    const label = () => $("[data-pulse='full'], [data-pulse='dim']", $("[role=timer]").parentElement!).dataset.pulse;
    const steps = [label()];
    for (let second = 1; second <= 3; second++) {
      act(() => vi.advanceTimersByTime(1000));
      steps.push(label());
    }
    expect(steps).toEqual(["full", "dim", "full", "dim"]);
    expect(dialRenders).not.toHaveBeenCalled();
  });
});
