import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, type Event } from "../model/records";
import { at, makeEvent } from "../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../model/testZone";
import { removeFakeIpc } from "../platform/testShell";
import { freshStore, type RepositoryEnv, type StoreFixture } from "./testStore";

const env = vi.hoisted((): RepositoryEnv => ({ repository: () => Promise.reject(new Error("not set")) }));
vi.mock("./repository", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./repository")>()),
  getRepository: () => env.repository(),
}));

beforeAll(() => requireTimeZone(TEST_ZONE));

let f: StoreFixture;
let load: typeof import("./rangeLoad").loadRangeIntoStore;
beforeEach(async () => {
  f = await freshStore(env);
  load = (await import("./rangeLoad")).loadRangeIntoStore;
});
afterEach(() => removeFakeIpc());

// Wednesday to Friday.
const FROM = at("2026-03-04");
const TO = at("2026-03-07");
const ev = (id: string, start: string, end: string, fields: Partial<Event> = {}) =>
  makeEvent({ id, start, end, ...fields });

describe("loadRangeIntoStore", () => {
  it("keeps exactly the events with an occurrence in the days, with the schedules and settings", async () => {
    const cases: [Event, boolean][] = [
      [ev("inside", "2026-03-05T10:00", "2026-03-05T11:00"), true],
      [ev("yesterday", "2026-03-03T10:00", "2026-03-03T11:00"), false],
      [ev("into the first day", "2026-03-03T23:00", "2026-03-04T01:00"), true],
      [ev("ends at the first midnight", "2026-03-03T23:00", "2026-03-04T00:00"), false],
      [ev("on the last midnight", "2026-03-07T00:00", "2026-03-07T01:00"), false],
      [
        ev("daily since last month", "2026-02-01T09:00", "2026-02-01T10:00", {
          recurrence: { kind: "daily", interval: 1 },
        }),
        true,
      ],
      [
        ev("daily, ended before", "2026-02-01T09:00", "2026-02-01T10:00", {
          recurrence: { kind: "daily", interval: 1, until: "2026-03-03" },
        }),
        false,
      ],
      [
        ev("weekly on Mondays", "2026-02-02T09:00", "2026-02-02T10:00", {
          recurrence: { kind: "weekly", days: [1], interval: 1 },
        }),
        false,
      ],
      [
        ev("weekly on Thursdays", "2026-02-05T09:00", "2026-02-05T10:00", {
          recurrence: { kind: "weekly", days: [4], interval: 1 },
        }),
        true,
      ],
      [
        ev("its one day in range skipped", "2026-02-05T09:00", "2026-02-05T10:00", {
          recurrence: { kind: "weekly", days: [4], interval: 1 },
          exceptions: ["2026-03-05"],
        }),
        false,
      ],
      [
        ev("series starting after", "2026-03-09T09:00", "2026-03-09T10:00", {
          recurrence: { kind: "daily", interval: 1 },
        }),
        false,
      ],
      [ev("unreadable start", "2026-03-05 10:00", "2026-03-05T11:00"), false],
    ];
    await f.repo.inner.saveEvents(cases.map(([e]) => e));
    await f.repo.inner.saveSchedules([
      { id: "s1", name: "S", color: "#8E4EC6", icon: "", visible: false, position: 0, createdAt: "t" },
    ]);
    await f.repo.inner.saveSettings({ ...defaultSettings, widgetSize: "l" });
    await f.repo.inner.saveLinks([
      { id: "l1", title: "L", url: "https://x", scheduleId: null, position: 0, createdAt: "t" },
    ]);

    await load(FROM, TO);
    const s = f.actions();
    expect(s.events.map((e) => e.id)).toEqual(cases.filter(([, kept]) => kept).map(([e]) => e.id));
    expect([s.ready, s.error, s.settings.widgetSize]).toEqual([true, null, "l"]);
    // A hidden schedule's events stay: the screens filter them as they draw.
    expect(s.schedules.map((x) => x.id)).toEqual(["s1"]);
    expect(s.links).toEqual([]);
    expect(f.repo.loads).toBe(0);
  });

  it("lets the latest load win, keeps what is shown when a reload fails, and ends the wait with the first one's error", async () => {
    await f.repo.inner.saveEvents([ev("old", "2026-03-04T10:00", "2026-03-04T11:00")]);
    let release = () => undefined as void;
    const held = new Promise<void>((r) => (release = r));
    const inner = f.repo.loadRange.bind(f.repo);
    f.repo.loadRange = async (a, b) => {
      const answer = await inner(a, b);
      await held;
      return answer;
    };
    const first = load(FROM, TO);
    f.repo.loadRange = inner;
    await f.repo.inner.saveEvents([ev("new", "2026-03-05T10:00", "2026-03-05T11:00")]);
    await load(FROM, TO);
    release();
    await first;
    expect(f.actions().events.map((e) => e.id)).toEqual(["old", "new"]);

    f.repo.loadRange = () => Promise.reject(new Error("database is locked"));
    await load(FROM, TO);
    expect([f.actions().error, f.actions().events.length]).toEqual([null, 2]);

    f = await freshStore(env);
    load = (await import("./rangeLoad")).loadRangeIntoStore;
    f.repo.loadRange = () => Promise.reject(new Error("unable to open database file"));
    await load(FROM, TO);
    expect([f.actions().ready, f.actions().error]).toEqual([true, "unable to open database file"]);
  });
});
