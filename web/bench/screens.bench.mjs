// The Statistics screen over all time in Chromium with the built page, and
// the free-slot search in Node, each printed beside its goal.
//   cd web && npm run build && node bench/screens.bench.mjs
// Statistics: 20 daily series of five years and 2,000 one-off events; the
// figure is the time from the store change to the DOM being updated and
// laid out with "all time" shown (expansion, breakdown and render).
// Free slots: 14 days over 2,000 one-off events in those days. The load of
// the machine is printed too: shared machines inflate every figure.
const { installStoreTiming, launchBuiltPage, stats, fmt } = await import("./builtPage.mjs");
const { findFreeSlots } = await import("../src/model/freeSlots.ts");
const { expandEvents } = await import("../src/model/expansion.ts");
const { periodBreakdown } = await import("../src/model/statistics.ts");

const ROUNDS = 15;
const NOW = new Date("2026-03-04T10:00:00+03:00");
const pad = (n) => String(n).padStart(2, "0");
const dayText = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const clock = (m) => `${pad(Math.floor(m / 60))}:${pad(m % 60)}`;

function event(i, start, end, recurrence, extra = {}) {
  return {
    id: `e${i}`,
    scheduleId: `s${i % 4}`,
    title: `Event ${i}`,
    start,
    end,
    allDay: false,
    recurrence,
    location: "",
    note: "",
    url: "",
    tags: i % 3 === 0 ? ["study"] : i % 3 === 1 ? ["work", "deep"] : [],
    exceptions: [],
    done: [],
    summaries: {},
    remindMin: null,
    sourceKey: null,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...extra,
  };
}

let seed = 20260304;
const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648), seed / 2_147_483_648);

/** 20 daily series from five years back to today, and 2,000 one-offs spread over those years. */
function statsEvents() {
  const events = [];
  const first = new Date(2021, 2, 5);
  for (let i = 0; i < 20; i++) {
    const s = 7 * 60 + i * 30;
    const day = dayText(first);
    events.push(
      event(
        i,
        `${day}T${clock(s)}`,
        `${day}T${clock(s + 45)}`,
        { kind: "daily", interval: 1, until: dayText(NOW) },
        { done: [dayText(new Date(2025, 0, 1 + i))] },
      ),
    );
  }
  const spanDays = Math.round((NOW - first) / 86_400_000);
  for (let i = 20; i < 2020; i++) {
    const d = new Date(first.getFullYear(), first.getMonth(), first.getDate() + Math.floor(random() * spanDays));
    const s = 6 * 60 + Math.floor(random() * 60) * 15;
    events.push(
      event(i, `${dayText(d)}T${clock(s)}`, `${dayText(d)}T${clock(Math.min(s + 60, 1439))}`, { kind: "none" }),
    );
  }
  return events;
}

/** 2,000 one-offs within the 14 days searched, 15 to 120 minutes long. */
function freeEvents() {
  return Array.from({ length: 2000 }, (_, i) => {
    const d = new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() + Math.floor(random() * 14));
    const s = 6 * 60 + Math.floor(random() * 56) * 15;
    return event(
      i,
      `${dayText(d)}T${clock(s)}`,
      `${dayText(d)}T${clock(Math.min(s + 15 * (1 + Math.floor(random() * 8)), 1439))}`,
      { kind: "none" },
    );
  });
}

function freeSlotRounds() {
  const events = freeEvents();
  const query = {
    from: NOW,
    now: NOW,
    days: 14,
    durationMin: 60,
    dayStartMin: 9 * 60,
    dayEndMin: 19 * 60,
    skipWeekends: false,
  };
  let slots = 0;
  for (let i = 0; i < 20; i++) slots = findFreeSlots(events, query).length; // warm-up
  const times = [];
  for (let i = 0; i < 200; i++) {
    const t0 = performance.now();
    findFreeSlots(events, query);
    times.push(performance.now() - t0);
  }
  return { times, slots };
}

/** The model's share of the all-time figure: expansion and breakdown alone, in Node. */
function modelRounds(events) {
  const from = new Date(2021, 2, 5);
  const to = new Date(2026, 3, 1);
  const times = [];
  for (let i = 0; i < ROUNDS + 3; i++) {
    const t0 = performance.now();
    periodBreakdown(expandEvents(events, from, to), NOW, 1);
    if (i >= 3) times.push(performance.now() - t0);
  }
  return times;
}

async function statsRounds(events) {
  const { server, browser, close } = await launchBuiltPage("screens");
  try {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, timezoneId: "Europe/Moscow" });
    await installStoreTiming(context);
    const page = await context.newPage();
    await page.goto(`${server.url}/e2e-blank`);
    const schedules = ["#3E63DD", "#30A46C", "#E5484D", "#FFC53D"].map((color, i) => ({
      id: `s${i}`,
      name: `Schedule ${i}`,
      color,
      icon: "📚",
      visible: true,
      position: i,
      createdAt: "2026-01-01T00:00:00.000Z",
    }));
    await page.evaluate(
      (d) => {
        localStorage.setItem("trelvik.seeded", "1");
        localStorage.setItem("trelvik.lang", "en");
        localStorage.setItem("trelvik.preview-data", JSON.stringify(d));
      },
      { schedules, events: [], links: [], notes: [], settings: { language: "en" } },
    );
    await page.clock.install({ time: NOW });
    await page.goto(`${server.url}/index.html?view=stats`);
    await page.getByRole("radio", { name: "All time" }).click();
    return await page.evaluate(
      async ({ events, rounds }) => {
        const { full, one } = await window.__benchStoreRounds(events, rounds, 25);
        const count = document.querySelector('[data-stat-card="Events"] [data-stat-value]')?.textContent ?? "?";
        return { full, one, count, label: document.querySelector("main header p")?.textContent ?? "" };
      },
      { events, rounds: ROUNDS },
    );
  } finally {
    await close();
  }
}

const { loadavg, cpus } = await import("node:os");
console.log(`load average ${loadavg()[0].toFixed(1)} on ${cpus().length} processors`);
const free = freeSlotRounds();
console.log(
  `findFreeSlots, 14 days over 2,000 events (${free.slots} slots): ${fmt(stats(free.times))}; goal under 10 ms`,
);
const events = statsEvents();
const model = modelRounds(events);
const all = await statsRounds(events);
console.log(
  `Statistics, all time (${all.label}), 20 five-year daily series + 2,000 one-offs, ${all.count} occurrences: ` +
    `from nothing ${fmt(stats(all.full))}; one event changed ${fmt(stats(all.one))}; goal under 150 ms ` +
    `(expansion and breakdown alone in Node: ${fmt(stats(model))})`,
);
