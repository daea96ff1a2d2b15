// The page's side of the automatic backup of 10,000 events and 200 notes:
// the snapshot and its JSON, and reading that file back, each beside its goal
// and beside plain JSON on the same text. Run with
//   node --import ./e2e/register.mjs bench/backupFigures.ts
import { backupText, readBackup } from "../src/io/backup";
import { defaultSettings, type Event, type Note, type Schedule } from "../src/model/records";
import { dataStore, fullSnapshot } from "../src/store/dataStore";

const stamp = "2026-12-15T10:00:00.000Z";
const pad = (n: number) => String(n).padStart(2, "0");
const schedules: Schedule[] = Array.from({ length: 10 }, (_, i) => ({
  id: `bench-s${i}`,
  name: `Bench ${i}`,
  color: "#3E63DD",
  icon: "📚",
  visible: true,
  position: i,
  createdAt: stamp,
}));
const events: Event[] = Array.from({ length: 10_000 }, (_, i) => {
  const day = `2026-12-${pad(1 + (i % 28))}`;
  return {
    id: crypto.randomUUID(),
    scheduleId: `bench-s${i % 10}`,
    title: `Событие ${i}`,
    start: `${day}T09:00`,
    end: `${day}T10:30`,
    allDay: false,
    recurrence:
      i % 3 === 0
        ? { kind: "weekly", days: [1, 3], interval: 1 }
        : i % 3 === 1
          ? { kind: "daily", interval: 2, until: "2027-03-01" }
          : { kind: "none" },
    location: "Аудитория 214",
    note: i % 5 === 0 ? "Взять ноутбук и конспект" : "",
    url: "",
    tags: ["bench"],
    exceptions: [],
    done: i % 4 === 0 ? [day] : [],
    summaries: i % 8 === 0 ? { [day]: "Разобрали главу" } : {},
    remindMin: i % 6 === 0 ? 15 : null,
    sourceKey: null,
    createdAt: stamp,
    updatedAt: stamp,
  };
});
const notes: Note[] = Array.from({ length: 200 }, (_, i) => ({
  id: crypto.randomUUID(),
  title: `Конспект ${i}`,
  scheduleId: `bench-s${i % 10}`,
  content: JSON.stringify({
    type: "doc",
    content: [{ type: "paragraph", content: [{ type: "text", text: "x".repeat(500) }] }],
  }),
  createdAt: stamp,
  updatedAt: stamp,
}));
dataStore.setState({ schedules, events, links: [], notes, settings: defaultSettings, ready: true, error: null });

function median(run: () => unknown, times = 15): number {
  run(); // the first call compiles
  const ms: number[] = [];
  for (let i = 0; i < times; i++) {
    const t0 = performance.now();
    run();
    ms.push(performance.now() - t0);
  }
  ms.sort((a, b) => a - b);
  return ms[ms.length >> 1];
}

const text = backupText(fullSnapshot());
const write = median(() => backupText(fullSnapshot()));
const read = median(() => readBackup(text));
const parse = median(() => JSON.parse(text));
const mb = (new TextEncoder().encode(text).length / 1048576).toFixed(1);
console.log(`backup of 10,000 events and 200 notes (${mb} MiB), median of 15:`);
console.log(`  snapshot and JSON: ${write.toFixed(1)} ms (goal: under 100 ms)`);
console.log(
  `  readBackup: ${read.toFixed(1)} ms (goal: under 150 ms); JSON.parse alone of the same text: ${parse.toFixed(1)} ms`,
);
