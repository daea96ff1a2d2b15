import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { defaultSettings } from "../model/records";
import { at, makeEvent } from "../model/testEvents";

const invoke = vi.fn(async (..._: unknown[]) => undefined);
vi.mock("../platform/bridge", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

const expansion = await vi.importActual<typeof import("../model/expansion")>("../model/expansion");
const expandEvent = vi.fn(expansion.expandEvent);
vi.mock("../model/expansion", async (original) => ({
  ...(await original<object>()),
  expandEvent: (...args: Parameters<typeof expandEvent>) => expandEvent(...args),
}));

const { dataStore } = await import("../store/dataStore");
const { startTrayTooltip } = await import("./useTrayTooltip");

const schedule = { id: "s1", name: "Учёба", color: "#a5e8f5", icon: "📚", visible: true, position: 0, createdAt: "" };
const lecture = makeEvent({
  id: "a",
  title: "Лекция",
  scheduleId: "s1",
  start: "2026-03-02T10:00",
  end: "2026-03-02T11:00",
});
const sentTexts = () => invoke.mock.calls.map((c) => (c[1] as { text: string }).text);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(at("2026-03-02T09:30"));
  invoke.mockClear();
  dataStore.setState({
    ready: true,
    schedules: [schedule],
    events: [lecture],
    notes: [],
    links: [],
    settings: defaultSettings,
  });
});
afterEach(() => vi.useRealTimers());

describe("the tray tooltip's updates", () => {
  it("follow the events, schedules and time format, not the rest of the store", async () => {
    const stop = startTrayTooltip();
    onTestFinished(stop);
    expect(sentTexts()).toEqual(["Trelvik\nСейчас свободно\nДалее: Лекция в 10:00"]);
    dataStore.setState({ notes: [], links: [] });
    dataStore.setState({ settings: { ...defaultSettings, language: "en" } });
    await vi.advanceTimersByTimeAsync(0);
    expect(sentTexts()).toHaveLength(1);
    for (const change of [
      { events: [{ ...lecture, title: "Семинар" }] },
      { schedules: [{ ...schedule, visible: false }] },
      { settings: { ...defaultSettings, timeFormat: "h:mm a" } },
    ]) {
      dataStore.setState(change);
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(sentTexts().slice(1)).toEqual([
      "Trelvik\nСейчас свободно\nДалее: Семинар в 10:00",
      "Trelvik\nСейчас свободно",
      "Trelvik\nСейчас свободно",
    ]);
  });

  it("leave the store's update at once and send one text for a burst of changes", async () => {
    const stop = startTrayTooltip();
    onTestFinished(stop);
    dataStore.setState({ events: [{ ...lecture, title: "Семинар" }] });
    dataStore.setState({ events: [{ ...lecture, title: "Экзамен" }] });
    expect(sentTexts()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(sentTexts().slice(1)).toEqual(["Trelvik\nСейчас свободно\nДалее: Экзамен в 10:00"]);
  });

  it("wait for the painted frame, or stand in for it on a page that gets no frames", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => void (frames[id - 1] = () => undefined));
    onTestFinished(() => void vi.unstubAllGlobals());
    const stop = startTrayTooltip();
    onTestFinished(stop);
    dataStore.setState({ events: [{ ...lecture, title: "Семинар" }] });
    await vi.advanceTimersByTimeAsync(10);
    expect(sentTexts()).toHaveLength(1);
    dataStore.setState({ events: [{ ...lecture, title: "Экзамен" }] });
    frames.forEach((f) => f(0));
    expect(sentTexts()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(sentTexts().slice(1)).toEqual(["Trelvik\nСейчас свободно\nДалее: Экзамен в 10:00"]);
    // No frame comes at all: the text follows all the same, once.
    frames.length = 0;
    dataStore.setState({ events: [{ ...lecture, title: "Зачёт" }] });
    await vi.advanceTimersByTimeAsync(1000);
    expect(sentTexts().slice(2)).toEqual(["Trelvik\nСейчас свободно\nДалее: Зачёт в 10:00"]);
    frames.forEach((f) => f(0));
    await vi.advanceTimersByTimeAsync(1000);
    expect(sentTexts()).toHaveLength(3);
  });

  it("come every 30 s with the clock, and stop when ended", async () => {
    const stop = startTrayTooltip();
    vi.setSystemTime(at("2026-03-02T10:05"));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sentTexts()[1]).toMatch(/^Trelvik\nСейчас: Лекция до 11:00/);
    dataStore.setState({ events: [] });
    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    dataStore.setState({ events: [] });
    expect(sentTexts()).toHaveLength(2);
  });
  it("read the events again only once the text can change, a change of them or the clock set back", async () => {
    const seminar = makeEvent({
      id: "b",
      title: "Семинар",
      scheduleId: "s1",
      start: "2026-03-02T11:00",
      end: "2026-03-02T12:00",
    });
    dataStore.setState({ events: [lecture, seminar] });
    const stop = startTrayTooltip();
    onTestFinished(stop);
    const reads = () => expandEvent.mock.calls.length;
    const first = reads();
    expect(first).toBeGreaterThan(0);
    await vi.advanceTimersByTimeAsync(29 * 60_000);
    expect(reads()).toBe(first);
    expect(sentTexts().at(-1)).toBe("Trelvik\nСейчас свободно\nДалее: Лекция в 10:00");
    // 10:00: the lecture begins.
    await vi.advanceTimersByTimeAsync(60_000);
    expect(reads()).toBeGreaterThan(first);
    expect(sentTexts().at(-1)).toBe("Trelvik\nСейчас: Лекция до 11:00\nДалее: Семинар в 11:00");
    const during = reads();
    vi.setSystemTime(at("2026-03-02T09:40"));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sentTexts().at(-1)).toBe("Trelvik\nСейчас свободно\nДалее: Лекция в 10:00");
    expect(reads()).toBeGreaterThan(during);
    dataStore.setState({ events: [{ ...lecture, title: "Экзамен" }, seminar] });
    await vi.advanceTimersByTimeAsync(0);
    expect(sentTexts().at(-1)).toBe("Trelvik\nСейчас свободно\nДалее: Экзамен в 10:00");
  });
});
