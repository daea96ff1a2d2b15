// Fuzz run of the backup reader: random JSON shapes, backup-like objects with
// fields of every kind, and mutations of a real backup's text. Each input must
// either give a data set that holds together or throw one of the reader's
// three errors, and no input may take longer than 50 ms. Run with
//   node --import ./e2e/register.mjs bench/backupFuzz.ts [runs]
// It exits non-zero with the shrunk counterexample when a case fails.
import fc from "fast-check";
import { uiText } from "../src/i18n/language";
import { BackupError, backupEnvelope, normalizeRecurrence, readBackup } from "../src/io/backup";
import { parseDateTime } from "../src/model/dates";
import { defaultSettings, type DataSet } from "../src/model/records";
import { settingFits } from "../src/store/sqlRows";

const RUNS = Number(process.argv[2] ?? 100_000);
const LIMIT_MS = 50;
const ERRORS = new Set([uiText.backup.notJson, uiText.backup.notOurs, uiText.backup.newer]);

// A real backup to mutate: two schedules, series and one-offs, a link and notes.
const stamp = "2026-10-01T08:00:00.000Z";
const real: DataSet = {
  schedules: [
    { id: "s1", name: "Учёба", color: "#8E4EC6", icon: "🎓", visible: true, position: 0, createdAt: stamp },
    { id: "s2", name: "Спорт", color: "#30A46C", icon: "", visible: false, position: 1, createdAt: stamp },
  ],
  events: Array.from({ length: 12 }, (_, i) => ({
    id: `e${i}`,
    scheduleId: i % 2 ? "s1" : "s2",
    title: `Событие ${i}`,
    start: `2026-10-${10 + i}T09:00`,
    end: `2026-10-${10 + i}T10:30`,
    allDay: i === 3,
    recurrence:
      i % 3 === 0
        ? { kind: "weekly", days: [1, 3], interval: 1, until: "2026-12-31" }
        : i % 3 === 1
          ? { kind: "daily", interval: 2 }
          : { kind: "none" },
    location: "Ауд. 214",
    note: "",
    url: "",
    tags: ["лекция"],
    exceptions: [],
    done: ["2026-10-12"],
    summaries: { "2026-10-12": "ок" },
    remindMin: i % 4 === 0 ? 15 : null,
    sourceKey: i === 5 ? "ics:uid-5" : null,
    createdAt: stamp,
    updatedAt: stamp,
  })) as DataSet["events"],
  links: [{ id: "l1", title: "Вики", url: "https://wiki.example", scheduleId: "s1", position: 0, createdAt: stamp }],
  notes: [
    {
      id: "n1",
      title: "Конспект",
      scheduleId: "s2",
      content: '{"type":"doc","content":[]}',
      createdAt: stamp,
      updatedAt: stamp,
    },
  ],
  settings: { ...defaultSettings, theme: "dark", tagColors: { лекция: "#3E63DD" } },
};
const realText = JSON.stringify(backupEnvelope(real));

const anyValue = fc.oneof(
  fc.jsonValue({ maxDepth: 2 }),
  fc.constantFrom(undefined, 1e308, -0, "", "2026-02-30T10:00", "2026-10-27T09:00"),
);
const looseRecord = (keys: readonly string[]) =>
  fc.dictionary(fc.oneof(fc.constantFrom(...keys), fc.string({ maxLength: 6 })), anyValue, {
    maxKeys: keys.length + 2,
  });
const list = (keys: readonly string[]) =>
  fc.array(fc.oneof({ weight: 4, arbitrary: looseRecord(keys) }, anyValue), { maxLength: 8 });

const eventKeys = [
  "id",
  "scheduleId",
  "title",
  "start",
  "end",
  "allDay",
  "recurrence",
  "tags",
  "exceptions",
  "done",
  "summaries",
  "remindMin",
  "sourceKey",
];
const backupLike = fc
  .record(
    {
      format: fc.oneof(fc.constantFrom("trelvik-backup", "kobu-backup"), anyValue),
      version: fc.oneof(fc.integer({ min: -2, max: 3 }), anyValue),
      schedules: fc.oneof(
        { weight: 5, arbitrary: list(["id", "name", "color", "icon", "visible", "position", "createdAt"]) },
        anyValue,
      ),
      events: fc.oneof({ weight: 5, arbitrary: list(eventKeys) }, anyValue),
      links: fc.oneof(list(["id", "title", "url", "scheduleId", "position"]), anyValue),
      notes: fc.oneof(list(["id", "title", "scheduleId", "content"]), anyValue),
      settings: fc.oneof(looseRecord(Object.keys(defaultSettings)), anyValue),
    },
    { requiredKeys: [] },
  )
  .map((o) => JSON.stringify(o));

// Edits of the real text: cut, insert, overwrite or truncate at random places.
const mutation = fc.record({
  at: fc.nat(),
  length: fc.nat({ max: 40 }),
  insert: fc.string({ maxLength: 12 }),
  kind: fc.constantFrom("cut", "insert", "overwrite", "truncate", "value"),
});
const mutatedReal = fc.array(mutation, { minLength: 1, maxLength: 4 }).map((edits) => {
  let text = realText;
  for (const e of edits) {
    const at = e.at % (text.length + 1);
    if (e.kind === "cut") text = text.slice(0, at) + text.slice(at + e.length);
    else if (e.kind === "insert") text = text.slice(0, at) + e.insert + text.slice(at);
    else if (e.kind === "overwrite") text = text.slice(0, at) + e.insert + text.slice(at + e.insert.length);
    else if (e.kind === "truncate") text = text.slice(0, at);
    else {
      // Swap the value after a colon for a random JSON value, keeping the text JSON more often.
      const colon = text.indexOf(":", at);
      const end = colon < 0 ? -1 : text.slice(colon + 1).search(/[,}\]]/);
      if (colon >= 0 && end >= 0)
        text =
          text.slice(0, colon + 1) +
          JSON.stringify(e.insert.length % 2 ? e.insert : e.length) +
          text.slice(colon + 1 + end);
    }
  }
  return text;
});

const input = fc.oneof(
  fc.jsonValue().map((v) => JSON.stringify(v)),
  fc.string({ maxLength: 60 }),
  backupLike,
  mutatedReal,
);

/** The reader's promises about what it answers; a broken one names itself. */
function checkData(data: DataSet): void {
  const unique = (ids: string[], what: string) => {
    if (new Set(ids).size !== ids.length) throw new Error(`repeated ${what} id`);
  };
  unique(
    data.schedules.map((s) => s.id),
    "schedule",
  );
  unique(
    data.events.map((e) => e.id),
    "event",
  );
  unique(
    data.links.map((l) => l.id),
    "link",
  );
  unique(
    data.notes.map((n) => n.id),
    "note",
  );
  const kept = new Set(data.schedules.map((s) => s.id));
  for (const s of data.schedules)
    if (!Number.isFinite(s.position) || typeof s.name !== "string") throw new Error("bad schedule");
  for (const e of data.events) {
    if (!kept.has(e.scheduleId)) throw new Error("event without its schedule");
    if (Number.isNaN(parseDateTime(e.start).getTime()) || Number.isNaN(parseDateTime(e.end).getTime()))
      throw new Error("event with a bad date-time");
    if (JSON.stringify(normalizeRecurrence(e.recurrence)) !== JSON.stringify(e.recurrence))
      throw new Error("rule not normal");
    if (e.remindMin !== null && !(Number.isInteger(e.remindMin) && e.remindMin >= 0)) throw new Error("bad reminder");
    if (!e.tags.every((t) => typeof t === "string") || !Object.values(e.summaries).every((t) => typeof t === "string"))
      throw new Error("bad lists");
  }
  for (const l of data.links)
    if (l.url === "" || (l.scheduleId !== null && !kept.has(l.scheduleId))) throw new Error("bad link");
  for (const n of data.notes) if (n.scheduleId !== null && !kept.has(n.scheduleId)) throw new Error("bad note");
  for (const key of Object.keys(defaultSettings)) {
    if (!settingFits(key, (data.settings as unknown as Record<string, unknown>)[key]))
      throw new Error(`setting ${key} of the wrong kind`);
  }
}

// The first calls compile the reader; the limit is about reading, not compiling.
for (let i = 0; i < 200; i++) readBackup(realText);

let slowest = 0;
let runIndex = 0;
let slowestAt = 0;
const slow: number[] = [];
let stalls = 0;
const times: number[] = [];
let read = 0;
const thrown = new Map<string, number>();
const started = performance.now();
fc.assert(
  fc.property(input, (text) => {
    const t0 = performance.now();
    let data: DataSet | null = null;
    try {
      data = readBackup(text);
    } catch (error) {
      if (!(error instanceof BackupError) || !ERRORS.has(error.message)) throw error;
      thrown.set(error.message, (thrown.get(error.message) ?? 0) + 1);
    }
    let ms = performance.now() - t0;
    // A shared machine can stall any call (a collection, another process);
    // a slow input is timed again, and only its best time counts.
    if (ms > LIMIT_MS) {
      stalls++;
      for (let i = 0; i < 3; i++) {
        const t1 = performance.now();
        try {
          readBackup(text);
        } catch {
          // its outcome was checked above
        }
        ms = Math.min(ms, performance.now() - t1);
      }
    }
    runIndex++;
    times.push(ms);
    if (ms > slowest) [slowest, slowestAt] = [ms, runIndex];
    if (ms > 5) slow.push(runIndex);
    if (ms > LIMIT_MS) throw new Error(`took ${ms.toFixed(1)} ms`);
    if (data) {
      read++;
      checkData(data);
    }
  }),
  { numRuns: RUNS, seed: Number(process.env.FUZZ_SEED ?? Date.now() % 2 ** 31) },
);
const total = (performance.now() - started) / 1000;
console.log(
  `readBackup fuzz: ${RUNS} inputs in ${total.toFixed(1)} s; ${read} read, rejected: ${[...thrown].map(([m, n]) => `${n} «${m}»`).join(", ")}`,
);
times.sort((a, b) => a - b);
console.log(
  `per input: median ${times[times.length >> 1].toFixed(3)} ms, 99th percentile ${times[Math.floor(times.length * 0.99)].toFixed(3)} ms`,
);
console.log(
  `slowest input: ${slowest.toFixed(2)} ms (goal: under ${LIMIT_MS} ms; run ${slowestAt}, ${slow.length} over 5 ms, ` +
    `${stalls} first tries over ${LIMIT_MS} ms that were fast when timed again); nothing else thrown`,
);
