// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { uiText as ru } from "../i18n/language";
import { defaultSettings, type Occurrence } from "../model/records";
import { at, makeEvent } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { dataStore } from "../store/dataStore";
import { focusStore, focusTrayText, setFocusNotice } from "./focusStore";
import { FOCUS_STORAGE_KEY, type FocusSession } from "./focusSession";

beforeAll(() => requireTimeZone(TEST_ZONE));

const notices: string[] = [];
const occ = (start: string, end: string, title = "Матанализ"): Occurrence => ({
  key: `e1:${start.slice(0, 10)}`,
  event: makeEvent({ title, start, end }),
  date: start.slice(0, 10),
  start: at(start),
  end: at(end),
});

function clock(text: string): void {
  vi.setSystemTime(at(text));
}
const plusSeconds = (s: number) => vi.setSystemTime(Date.now() + s * 1000);
const session = () => focusStore.getState().focus;
const stored = () => localStorage.getItem(FOCUS_STORAGE_KEY);
const hm = (ms: number) => new Date(ms).toTimeString().slice(0, 5);

/** Phase, round and the phase's span, or "none". */
function shape(s: FocusSession | null): string {
  return s ? `${s.phase} ${s.round} ${hm(s.phaseStart)}-${hm(s.phaseEnd)}` : "none";
}

function tick(): string {
  focusStore.getState().tick();
  return shape(session());
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  notices.length = 0;
  setFocusNotice((title, body) => notices.push(`${title} | ${body}`));
  dataStore.setState({ settings: { ...defaultSettings, focusWork: 25, focusBreak: 5 } });
  focusStore.setState({ focus: null });
});

afterEach(() => vi.useRealTimers());

describe("focus store over a day", () => {
  it("runs 10:00–10:40 with 25/5: work, break, a cut work phase, then the end", () => {
    clock("2026-03-04T10:00");
    focusStore.getState().start(occ("2026-03-04T10:00", "2026-03-04T10:40"));
    expect(shape(session())).toBe("work 1 10:00-10:25");
    expect(JSON.parse(stored()!)).toEqual(session());

    clock("2026-03-04T10:24");
    expect(tick()).toBe("work 1 10:00-10:25");
    clock("2026-03-04T10:25");
    expect(tick()).toBe("break 1 10:25-10:30");
    clock("2026-03-04T10:30");
    expect(tick()).toBe("work 2 10:30-10:40");
    clock("2026-03-04T10:40");
    expect(tick()).toBe("none");
    expect(stored()).toBeNull();
    expect(notices).toEqual([
      `${ru.focus.breakTitle} | ${ru.focus.breakBody(5)}`,
      // The configured length, though the phase was cut to ten minutes.
      `${ru.focus.workTitle} | ${ru.focus.workBody(25, "Матанализ")}`,
      `${ru.focus.doneTitle} | ${ru.focus.doneBody("Матанализ")}`,
    ]);
  });

  it("never ends a paused session; resumed past the end, the next tick finishes it", () => {
    clock("2026-03-04T10:00");
    focusStore.getState().start(occ("2026-03-04T10:00", "2026-03-04T10:40"));
    clock("2026-03-04T10:20");
    focusStore.getState().pause();
    expect(session()?.pausedLeft).toBe(5 * 60_000);
    clock("2026-03-04T10:45");
    expect(tick()).toBe("work 1 10:00-10:25");
    expect(notices).toEqual([]);

    clock("2026-03-04T11:00");
    focusStore.getState().resume();
    expect(session()).toMatchObject({ phaseEnd: at("2026-03-04T10:40").getTime(), pausedLeft: null });
    expect(tick()).toBe("none");
    expect(notices).toEqual([`${ru.focus.doneTitle} | ${ru.focus.doneBody("Матанализ")}`]);
  });

  it("pause and resume three minutes later move the phase end and keep the progress", () => {
    clock("2026-03-04T10:00");
    focusStore.getState().start(occ("2026-03-04T10:00", "2026-03-04T12:00"));
    clock("2026-03-04T10:10");
    focusStore.getState().pause();
    focusStore.getState().pause(); // twice is once
    clock("2026-03-04T10:13");
    focusStore.getState().resume();
    expect(shape(session())).toBe("work 1 10:03-10:28");
    expect(JSON.parse(stored()!).pausedLeft).toBeNull();
  });

  it("after missed ticks advances one phase a second from the stored ends, each with its notice", () => {
    clock("2026-03-04T10:00");
    focusStore.getState().start(occ("2026-03-04T10:00", "2026-03-04T12:00"));
    clock("2026-03-04T11:10");
    const seen = [tick()];
    for (let i = 0; i < 4; i++) {
      plusSeconds(1);
      seen.push(tick());
    }
    expect(seen).toEqual([
      "break 1 10:25-10:30",
      "work 2 10:30-10:55",
      "break 2 10:55-11:00",
      "work 3 11:00-11:25",
      "work 3 11:00-11:25",
    ]);
    expect(notices).toHaveLength(4);
  });

  it("ends at once when the session's end passed while no page ticked", () => {
    clock("2026-03-04T10:00");
    focusStore.getState().start(occ("2026-03-04T10:00", "2026-03-04T12:00"));
    clock("2026-03-04T12:07");
    expect(tick()).toBe("none");
    expect(notices).toEqual([`${ru.focus.doneTitle} | ${ru.focus.doneBody("Матанализ")}`]);
  });

  it("a free session from 08:00 runs twelve hours and finishes at 20:00", () => {
    clock("2026-03-04T08:00");
    focusStore.getState().startFree();
    expect(session()).toMatchObject({
      eventKey: "free",
      eventTitle: ru.focus.free,
      eventEnd: at("2026-03-04T20:00").getTime(),
    });
    clock("2026-03-04T19:59");
    focusStore.getState().tick();
    expect(session()).not.toBeNull();
    clock("2026-03-04T20:00");
    focusStore.getState().tick();
    expect(session()).toBeNull();
    expect(notices.at(-1)).toBe(`${ru.focus.doneTitle} | ${ru.focus.doneBody(ru.focus.free)}`);
  });

  it("takes a changed setting from the next phase on, and starting anew replaces the session", () => {
    clock("2026-03-04T10:00");
    focusStore.getState().start(occ("2026-03-04T10:00", "2026-03-04T12:00"));
    dataStore.setState({ settings: { ...defaultSettings, focusWork: 50, focusBreak: 10 } });
    clock("2026-03-04T10:25");
    expect(tick()).toBe("break 1 10:25-10:35");
    focusStore.getState().start(occ("2026-03-04T10:30", "2026-03-04T11:00", "Другое"));
    expect(shape(session())).toBe("work 1 10:25-11:00");
    expect(session()?.eventTitle).toBe("Другое");
  });

  it("stop removes the stored session", () => {
    clock("2026-03-04T10:00");
    focusStore.getState().startFree();
    focusStore.getState().stop();
    expect(session()).toBeNull();
    expect(stored()).toBeNull();
  });
});

describe("following the other windows", () => {
  const running = (): FocusSession => ({
    eventKey: "e1:2026-03-04",
    eventTitle: "Матанализ",
    eventEnd: at("2026-03-04T12:00").getTime(),
    phase: "work",
    phaseStart: at("2026-03-04T10:00").getTime(),
    phaseEnd: at("2026-03-04T10:25").getTime(),
    pausedLeft: null,
    round: 1,
  });

  function otherWindowWrites(value: string | null): void {
    if (value === null) localStorage.removeItem(FOCUS_STORAGE_KEY);
    else localStorage.setItem(FOCUS_STORAGE_KEY, value);
    window.dispatchEvent(new StorageEvent("storage", { key: FOCUS_STORAGE_KEY, newValue: value }));
  }

  it("publishes what another window stored, and no session for a removed or broken value", () => {
    otherWindowWrites(JSON.stringify(running()));
    expect(session()).toEqual(running());
    otherWindowWrites(JSON.stringify({ ...running(), phaseEnd: "10:25" }));
    expect(session()).toBeNull();
    otherWindowWrites(JSON.stringify(running()));
    otherWindowWrites(null);
    expect(session()).toBeNull();
  });

  it("ignores other keys", () => {
    focusStore.setState({ focus: running() });
    window.dispatchEvent(new StorageEvent("storage", { key: "trelvik.widget-pos", newValue: "{}" }));
    expect(session()).toEqual(running());
  });

  it("keeps working in memory when storage refuses the write", () => {
    clock("2026-03-04T10:00");
    const spy = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    try {
      focusStore.getState().startFree();
      expect(session()?.eventKey).toBe("free");
    } finally {
      spy.mockRestore();
    }
  });
});

describe("focusTrayText", () => {
  const base = running();
  function running(): FocusSession {
    return {
      eventKey: "k",
      eventTitle: "Матанализ",
      eventEnd: 10_000_000,
      phase: "work",
      phaseStart: 0,
      phaseEnd: 1_500_000,
      pausedLeft: null,
      round: 1,
    };
  }
  it.each([
    ["a break with 30 s left", { ...base, phase: "break" as const }, 1_470_000, ru.focus.trayBreak(1)],
    ["work with 24 min 30 s left", base, 30_000, ru.focus.trayWork("Матанализ", 25)],
    [
      "a paused phase keeps its frozen time",
      { ...base, pausedLeft: 120_000 },
      9_000_000,
      ru.focus.trayWork("Матанализ", 2),
    ],
    ["a phase past its end", base, 2_000_000, ru.focus.trayWork("Матанализ", 0)],
  ])("%s", (_name, s, now, line) => {
    expect(focusTrayText(new Date(now), s)).toBe(line);
  });
  it("is null without a session", () => {
    expect(focusTrayText(new Date())).toBeNull();
  });
});
