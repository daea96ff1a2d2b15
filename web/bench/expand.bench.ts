// Occurrence expansion beside the rrule package on the same rules, and the
// cost of schedule progress over long daily series. Run with
//   npx vitest bench --run bench/
// Vitest prints each group's table and how many times faster the fastest is.

import { RRule } from "rrule";
import { bench, describe } from "vitest";
import { expandEvent, expandEvents } from "../src/model/expansion";
import type { Event, Recurrence } from "../src/model/records";
import { scheduleProgress } from "../src/model/statistics";

// A fixed seed, so every run measures the same events.
let seed = 20260302;
function random(): number {
  seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
  return seed / 2_147_483_648;
}
const pick = (n: number): number => Math.floor(random() * n);
const pad = (n: number): string => String(n).padStart(2, "0");

function event(i: number, start: string, end: string, recurrence: Recurrence, done: string[] = []): Event {
  return {
    id: `e${i}`,
    scheduleId: "s",
    title: `Event ${i}`,
    start,
    end,
    allDay: false,
    recurrence,
    location: "",
    note: "",
    url: "",
    tags: [],
    exceptions: [],
    done,
    summaries: {},
    remindMin: null,
    sourceKey: null,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
  };
}

/** 10,000 events: four in ten daily (every 1–3 days), the rest weekly
 * (1–3 weekdays, every 1–2 weeks), a quarter of them with an end date. */
function makeEvents(): Event[] {
  const events: Event[] = [];
  for (let i = 0; i < 10_000; i++) {
    const day = `2025-${pad(1 + pick(12))}-${pad(1 + pick(28))}`;
    const hour = 7 + pick(12);
    const start = `${day}T${pad(hour)}:${pad(pick(4) * 15)}`;
    const end = `${day}T${pad(hour + 1)}:${start.slice(14)}`;
    const until = random() < 0.25 ? { until: `2026-${pad(1 + pick(12))}-15` } : {};
    const rule: Recurrence =
      random() < 0.4
        ? { kind: "daily", interval: 1 + pick(3), ...until }
        : {
            kind: "weekly",
            days: [...new Set([pick(7), pick(7), pick(7)].slice(0, 1 + pick(3)))],
            interval: 1 + pick(2),
            ...until,
          };
    events.push(event(i, start, end, rule));
  }
  return events;
}

// rrule works on "floating" UTC dates that stand for wall-clock values.
const floating = (text: string): Date => new Date(`${text}:00Z`);

function toRRule(e: Event): RRule {
  const r = e.recurrence;
  if (r.kind === "none") throw new Error("only series are benchmarked");
  return new RRule(
    {
      freq: r.kind === "daily" ? RRule.DAILY : RRule.WEEKLY,
      interval: r.interval,
      ...(r.kind === "weekly" ? { byweekday: r.days.map((d) => (d + 6) % 7) } : {}),
      wkst: RRule.MO,
      dtstart: floating(e.start),
      ...(r.until === undefined ? {} : { until: floating(`${r.until}T23:59`) }),
    },
    true, // no result cache: each run must expand again
  );
}

const events = makeEvents();
// Built once, outside the timed runs (our side parses its texts on every
// call), so the ratio printed is a conservative one.
const rules = events.map(toRRule);

const ranges = [
  { name: "one month", from: "2026-03-01T00:00", to: "2026-04-01T00:00" },
  { name: "one year", from: "2026-01-01T00:00", to: "2027-01-01T00:00" },
];

// Vitest records an error thrown inside a timed run without failing, so the
// checks run here, once, where an error stops the file.
function check(condition: boolean, message: string): void {
  if (!condition) throw new Error(message);
}

// The model side runs fast enough for ten timed runs; rrule's year takes
// seconds a run, so it gets three.
const modelRuns = { iterations: 10, warmupIterations: 2, time: 0, warmupTime: 0 };
const rruleRuns = { iterations: 3, warmupIterations: 1, time: 0, warmupTime: 0 };
let sink = 0;

for (const range of ranges) {
  const from = new Date(range.from);
  const to = new Date(range.to);
  const fromUtc = floating(range.from);
  const toUtc = floating(range.to);

  let ours = 0;
  for (const e of events) ours += expandEvent(e, from, to).length;
  let theirs = 0;
  for (const r of rules) theirs += r.between(fromUtc, toUtc, true).length;
  console.log(`10,000 events over ${range.name}: ${ours} occurrences (model), ${theirs} (rrule)`);
  check(ours === theirs, `the two expansions disagree over ${range.name}`);
  check(expandEvents(events, from, to).length === ours, "expandEvents lost occurrences");

  describe(`expand 10,000 events over ${range.name}`, () => {
    bench(
      "model expandEvent per event",
      () => {
        for (const e of events) sink += expandEvent(e, from, to).length;
      },
      modelRuns,
    );

    bench(
      "rrule between per rule",
      () => {
        for (const r of rules) sink += r.between(fromUtc, toUtc, true).length;
      },
      rruleRuns,
    );

    bench(
      "model expandEvents (all, sorted)",
      () => {
        sink += expandEvents(events, from, to).length;
      },
      modelRuns,
    );
  });
}

/** A schedule of 20 daily series running five years, half their days done. */
function longSeries(): Event[] {
  const list: Event[] = [];
  for (let i = 0; i < 20; i++) {
    const done: string[] = [];
    for (let day = new Date(2021, 2, 1); day < new Date(2026, 2, 1); day.setDate(day.getDate() + 1)) {
      if (random() < 0.5) done.push(`${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`);
    }
    list.push(
      event(
        i,
        `2021-03-01T${pad(8 + (i % 10))}:00`,
        `2021-03-01T${pad(9 + (i % 10))}:00`,
        { kind: "daily", interval: 1, until: "2026-03-01" },
        done,
      ),
    );
  }
  return list;
}

const schedule = longSeries();
const now = new Date(2026, 2, 2, 12, 0);
// 1,827 days from 1 March 2021 to 1 March 2026, both included.
check(scheduleProgress(schedule, now).total === 20 * 1827, "scheduleProgress miscounted");

describe("scheduleProgress over 5 years of daily series", () => {
  bench("20 daily series × 5 years (36,540 occurrences)", () => {
    sink += scheduleProgress(schedule, now).total;
  });
});
