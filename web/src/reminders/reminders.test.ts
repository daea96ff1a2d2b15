import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeStorage } from "../i18n/testStorage";
import { ruText } from "../i18n/ru";
import { defaultSettings, type Event, type Schedule, type Settings } from "../model/records";
import { at, makeEvent } from "../model/testEvents";
import type { NotificationActionPayload } from "../platform/notifications";
import { DIGEST_STORAGE_KEY } from "./reminderRules";
import { checkDailyDigest, type DigestDeps } from "./useDailyDigest";
import { RemindedOccurrences, startReminders, type ReminderDeps } from "./useReminders";

const study: Schedule = {
  id: "s1",
  name: "Учёба",
  color: "#a5e8f5",
  icon: "📚",
  visible: true,
  position: 0,
  createdAt: "",
};
const hidden: Schedule = { ...study, id: "s2", name: "Скрытое", visible: false };

interface World {
  ready: boolean;
  schedules: Schedule[];
  events: Event[];
  settings: Settings;
}

function world(events: Event[], settings: Partial<Settings> = {}): World {
  return { ready: true, schedules: [study, hidden], events, settings: { ...defaultSettings, ...settings } };
}

/** The reminder service over a world the test changes; what it sends is recorded. */
function reminders(w: World) {
  const sent: { title: string; body: string; key: string }[] = [];
  let answer: (p: NotificationActionPayload) => void = () => undefined;
  const marks: string[] = [];
  const snackbars: string[] = [];
  const unsubscribed = vi.fn();
  const deps: ReminderDeps = {
    state: () => w,
    toggleDone: async (id, date, value) => {
      marks.push(`${id}:${date}=${value}`);
      w.events = w.events.map((e) =>
        e.id === id ? { ...e, done: value ? [...e.done, date] : e.done.filter((d) => d !== date) } : e,
      );
    },
    showSnackbar: (text) => snackbars.push(text),
    notifyEvent: async (title, body, eventId, date) => {
      sent.push({ title, body, key: `${eventId}:${date}` });
    },
    onNotificationAction: async (callback) => {
      answer = callback;
      return unsubscribed;
    },
    text: ruText.notify,
  };
  const reminded = new RemindedOccurrences();
  const stop = startReminders(deps, reminded);
  return {
    reminded,
    sent,
    marks,
    snackbars,
    unsubscribed,
    stop,
    answer: (action: NotificationActionPayload["action"], eventId: string, date = "2026-03-02") =>
      answer({ action, eventId, date }),
  };
}

const lecture = (fields: Partial<Event> = {}) =>
  makeEvent({
    id: "a",
    title: "Лекция",
    scheduleId: "s1",
    start: "2026-03-02T10:00",
    end: "2026-03-02T11:00",
    ...fields,
  });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the reminder scan", () => {
  it("reminds once, at the first scan inside the lead, with the minutes then left", async () => {
    vi.setSystemTime(at("2026-03-02T09:55"));
    const w = world([]);
    w.ready = false;
    const r = reminders(w);
    // The store comes ready after the first scan; the next tick, 15 s later, reminds.
    w.ready = true;
    w.events = [lecture(), lecture({ id: "b", title: "Дальше", start: "2026-03-02T10:30", end: "2026-03-02T11:00" })];
    await vi.advanceTimersByTimeAsync(14_999);
    expect(r.sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.sent).toEqual([{ title: "Лекция", body: "Через 5 мин, в 10:00", key: "a:2026-03-02" }]);
    await vi.advanceTimersByTimeAsync(4 * 60_000);
    expect(r.sent.map((s) => s.key)).toEqual(["a:2026-03-02"]);
    // 10:20: the second event's window has opened.
    await vi.advanceTimersByTimeAsync(21 * 60_000);
    expect(r.sent.map((s) => s.key)).toEqual(["a:2026-03-02", "b:2026-03-02"]);
    r.stop();
    expect(r.unsubscribed).toHaveBeenCalled();
  });

  it("follows the setting and each event's own lead, and leaves hidden schedules out", async () => {
    vi.setSystemTime(at("2026-03-02T09:25"));
    const w = world(
      [
        lecture({ id: "off", remindMin: 0 }),
        lecture({ id: "own", remindMin: 30 }),
        lecture({ id: "dflt" }),
        lecture({ id: "hid", scheduleId: "s2", remindMin: 30 }),
      ],
      { notifyBeforeMin: 0 },
    );
    const r = reminders(w);
    await vi.advanceTimersByTimeAsync(60 * 60_000);
    expect(r.sent.map((s) => s.key)).toEqual(["own:2026-03-02"]);
    r.stop();
  });

  it("reminds every day of a daily series", async () => {
    vi.setSystemTime(at("2026-03-02T09:45"));
    const r = reminders(world([lecture({ recurrence: { kind: "daily", interval: 1 } })]));
    await vi.advanceTimersByTimeAsync(30 * 60_000);
    // The next morning, without running every scan of the night in between.
    vi.setSystemTime(at("2026-03-03T09:40"));
    await vi.advanceTimersByTimeAsync(30 * 60_000);
    expect(r.sent.map((s) => s.key)).toEqual(["a:2026-03-02", "a:2026-03-03"]);
    r.stop();
  });
});

describe("the scan between changes", () => {
  const change: [string, Partial<Settings>, Event[], (w: World) => void][] = [
    ["an event added", {}, [], (w) => (w.events = [lecture()])],
    [
      "an event moved into the next minutes",
      {},
      [lecture({ start: "2026-03-02T14:00", end: "2026-03-02T15:00" })],
      (w) => (w.events = [lecture()]),
    ],
    [
      "its schedule shown",
      {},
      [lecture({ scheduleId: "s2" })],
      (w) => (w.schedules = [study, { ...hidden, visible: true }]),
    ],
    [
      "the default lead lengthened",
      { notifyBeforeMin: 5 },
      [lecture()],
      (w) => (w.settings = { ...w.settings, notifyBeforeMin: 15 }),
    ],
  ];
  it.each(change)("reminds at the next scan after %s", async (_, settings, events, apply) => {
    vi.setSystemTime(at("2026-03-02T09:50"));
    const w = world(events, settings);
    const r = reminders(w);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(r.sent).toEqual([]);
    apply(w);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(r.sent.map((s) => s.key)).toEqual(["a:2026-03-02"]);
    r.stop();
  });

  it("reminds with the full lead hours after the events last changed", async () => {
    vi.setSystemTime(at("2026-03-02T09:00"));
    const w = world([
      lecture({ id: "b", start: "2026-03-02T10:14", end: "2026-03-02T10:30" }),
      lecture({
        id: "c",
        start: "2026-03-01T12:00",
        end: "2026-03-01T13:00",
        recurrence: { kind: "daily", interval: 1 },
      }),
    ]);
    const r = reminders(w);
    await vi.advanceTimersByTimeAsync(64 * 60_000);
    expect(r.sent.map((s) => [s.key, s.body])).toEqual([["b:2026-03-02", "Через 10 мин, в 10:14"]]);
    await vi.advanceTimersByTimeAsync(106 * 60_000);
    expect(r.sent.map((s) => [s.key, s.body])[1]).toEqual(["c:2026-03-02", "Через 10 мин, в 12:00"]);
    r.stop();
  });
});

describe("answers", () => {
  async function remindedAt950(events: Event[] = [lecture()]) {
    vi.setSystemTime(at("2026-03-02T09:50"));
    const w = world(events);
    const r = reminders(w);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.sent.length).toBe(1);
    return { w, r };
  }

  it("mark done and undo through the store, each with its snackbar; unknown events are ignored", async () => {
    const { r } = await remindedAt950();
    r.answer("done", "a");
    await vi.advanceTimersByTimeAsync(0);
    r.answer("undo", "a");
    r.answer("done", "demo", "");
    await vi.advanceTimersByTimeAsync(0);
    expect(r.marks).toEqual(["a:2026-03-02=true", "a:2026-03-02=false"]);
    expect(r.snackbars).toEqual(["Отмечено пройденным", "Отметка снята"]);
    r.stop();
  });

  it("snooze sends the reminder again five minutes later, with the body worked out anew", async () => {
    const { r } = await remindedAt950();
    r.answer("snooze", "a");
    await vi.advanceTimersByTimeAsync(299_999);
    expect(r.sent.length).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.sent[1]).toEqual({ title: "Лекция", body: "Через 5 мин, в 10:00", key: "a:2026-03-02" });
    // Snoozed again: it comes even though the occurrence has started by then.
    r.answer("snooze", "a");
    await vi.advanceTimersByTimeAsync(300_000);
    expect(r.sent[2]).toEqual({ title: "Лекция", body: "Уже идёт — с 10:00", key: "a:2026-03-02" });
    r.stop();
  });

  it("snooze does nothing for an occurrence this page never reminded", async () => {
    const { r } = await remindedAt950([
      lecture(),
      lecture({ id: "later", start: "2026-03-02T18:00", end: "2026-03-02T19:00" }),
    ]);
    r.answer("snooze", "later");
    await vi.advanceTimersByTimeAsync(600_000);
    expect(r.sent.map((s) => s.key)).toEqual(["a:2026-03-02"]);
    r.stop();
  });

  it("keeps only yesterday's and today's reminders over days in the tray, and an evening's can be snoozed past midnight", async () => {
    vi.setSystemTime(at("2026-03-02T00:00"));
    const w = world([
      lecture({ start: "2026-03-02T23:50", end: "2026-03-02T23:59", recurrence: { kind: "daily", interval: 1 } }),
    ]);
    const r = reminders(w);
    await vi.advanceTimersByTimeAsync(8 * 24 * 60 * 60_000 + 30_000);
    expect(r.sent.map((s) => s.key)).toEqual(
      Array.from({ length: 8 }, (_, i) => `a:2026-03-${String(2 + i).padStart(2, "0")}`),
    );
    expect(r.reminded.size).toBe(1);
    r.answer("snooze", "a", "2026-03-09");
    await vi.advanceTimersByTimeAsync(300_000);
    expect(r.sent.at(-1)).toEqual({ title: "Лекция", body: "Уже идёт — с 23:50", key: "a:2026-03-09" });
    r.stop();
  });

  const gone: [string, (e: Event) => Event | null][] = [
    ["the event was deleted", () => null],
    ["the day was skipped", (e) => ({ ...e, exceptions: ["2026-03-02"] })],
    ["the occurrence was marked done", (e) => ({ ...e, done: ["2026-03-02"] })],
    ["the series no longer has that day", (e) => ({ ...e, recurrence: { kind: "weekly", days: [3], interval: 1 } })],
  ];
  it.each(gone)("a snooze is dropped when %s meanwhile", async (_, change) => {
    const { w, r } = await remindedAt950([lecture({ recurrence: { kind: "daily", interval: 1 } })]);
    r.answer("snooze", "a");
    await vi.advanceTimersByTimeAsync(60_000);
    w.events = w.events.map(change).filter((e): e is Event => e !== null);
    await vi.advanceTimersByTimeAsync(240_000);
    expect(r.sent.length).toBe(1);
    r.stop();
  });
});

describe("the daily digest", () => {
  function digest(w: World, storage = new FakeStorage()) {
    const notices: string[] = [];
    const deps: DigestDeps = {
      state: () => w,
      storage: () => storage,
      notify: async (title, body) => {
        notices.push(`${title}: ${body}`);
      },
      text: ruText,
    };
    return { notices, storage, check: () => checkDailyDigest(deps) };
  }

  it("comes once from 07:00 and not again that day, even after a restart", () => {
    const w = world([lecture({ recurrence: { kind: "daily", interval: 1 } })]);
    const d = digest(w);
    vi.setSystemTime(at("2026-03-02T06:59"));
    d.check();
    expect(d.notices).toEqual([]);
    expect(d.storage.items.has(DIGEST_STORAGE_KEY)).toBe(false);
    vi.setSystemTime(at("2026-03-02T07:00"));
    d.check();
    expect(d.notices).toEqual(["План на сегодня: 1 событие · 1 ч\nДальше: 10:00 — Лекция"]);
    d.check();
    const restarted = digest(w, d.storage);
    restarted.check();
    expect([...d.notices, ...restarted.notices].length).toBe(1);
    vi.setSystemTime(at("2026-03-03T07:05"));
    d.check();
    expect(d.notices.length).toBe(2);
  });

  it("records an empty day without a notice, and skips a check when storage refuses", () => {
    vi.setSystemTime(at("2026-03-02T08:00"));
    const empty = digest(world([lecture({ scheduleId: "s2" })]));
    empty.check();
    expect(empty.notices).toEqual([]);
    expect(empty.storage.items.get(DIGEST_STORAGE_KEY)).toBe("2026-03-02");
    const refusing = digest(world([lecture()]));
    refusing.storage.refuseWrites = true;
    refusing.check();
    expect(refusing.notices).toEqual([]);
    refusing.storage.refuseWrites = false;
    refusing.check();
    expect(refusing.notices.length).toBe(1);
  });

  it("waits for the store and for the setting", () => {
    vi.setSystemTime(at("2026-03-02T08:00"));
    const w = world([lecture()], { dailyDigest: false });
    const d = digest(w);
    d.check();
    w.settings = { ...w.settings, dailyDigest: true };
    w.ready = false;
    d.check();
    expect(d.notices).toEqual([]);
    w.ready = true;
    d.check();
    expect(d.notices.length).toBe(1);
  });
});
