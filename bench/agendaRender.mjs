// Render time of the Agenda with the memory benchmark's data: 10,000 events
// in December, a third weekly on Mondays and Wednesdays and a third every
// other day, so its 28 days from the 16th hold about 75,000 occurrences.
// From no events to all of them (fresh copies each round), to the frame that
// shows it painted, and one event changed after. Run by views.bench.mjs.
import { eventRecord } from "../testkit/records.mjs";

const { stats, fmt } = await import("../web/bench/builtPage.mjs");

const EVENTS = 10000;
const ROUNDS = 3;

/** The memory benchmark's events, as stored records. */
function benchEvents(schedules) {
  const events = [];
  for (let i = 0; i < EVENTS; i++) {
    const day = String(1 + (i % 28)).padStart(2, "0");
    const recurrence =
      i % 3 === 0
        ? { kind: "weekly", days: [1, 3], interval: 1 }
        : i % 3 === 1
          ? { kind: "daily", interval: 2 }
          : { kind: "none" };
    events.push(
      eventRecord({
        id: `b${i}`,
        scheduleId: schedules[i % schedules.length].id,
        title: `Event ${i}`,
        start: `2026-12-${day}T09:00`,
        end: `2026-12-${day}T10:30`,
        recurrence,
        tags: ["bench"],
      }),
    );
  }
  return events;
}

const SCHEDULES = Array.from({ length: 10 }, (_, i) => ({
  id: `s${i}`,
  name: `Bench ${i}`,
  color: "#3E63DD",
  icon: "📚",
  visible: true,
  position: i,
  createdAt: "2026-01-01T00:00:00.000Z",
}));

/** Prints one line: the Agenda's render with the bench data, on a page of the views benchmark's `openView`. */
export async function agendaRender(openView) {
  const events = benchEvents(SCHEDULES);
  // The clock runs: the agenda starts on the day of the run, as the memory benchmark's does.
  const { page, close } = await openView("agenda", {
    schedules: SCHEDULES,
    events: [],
    links: [],
    notes: [],
    settings: {},
  });
  try {
    await page.evaluate(() => window.__benchTask());
    const r = await page.evaluate(
      async ([list, rounds]) => {
        const result = await window.__benchStoreRounds(list, rounds, 0, undefined, true);
        const rows = document.querySelectorAll("[data-occurrence]").length;
        const shown = document.querySelector("header p")?.textContent ?? "";
        return { ...result, rows, shown };
      },
      [events, ROUNDS],
    );
    const count = r.shown.match(/· (\d+) событ/)?.[1] ?? "?";
    console.log(
      `Agenda, ${EVENTS.toLocaleString("en")} events (${count} occurrences in 28 days, ${r.rows} rows in the document): ` +
        `render to painted ${fmt(stats(r.full))}; to laid out ${fmt(stats(r.fullLayout))}; one event changed ${fmt(stats(r.one))} ` +
        `(no goal of its own: it is the largest share of the memory goal, at most 250 MiB for the tree)`,
    );
  } finally {
    await close();
  }
}
