// The automatic backup of 10,000 events and 200 notes in the real program:
// the page's JSON of the store in WebKit, then write_backup and read_backup
// through IPC to the host and back, each timed in the page.
import { Program } from "../testkit/program.mjs";
import { eventDraft } from "../testkit/records.mjs";

const s = await Program.start({ ready: "data" });

const figures = await s.executeAsync(`const done = arguments[arguments.length - 1];
  const store = window.__TRELVIK_DATA__;
  const stamp = "2026-12-15T10:00:00.000Z";
  const pad = (n) => String(n).padStart(2, "0");
  const events = [];
  for (let i = 0; i < 10000; i++) {
    const day = "2026-12-" + pad(1 + (i % 28));
    events.push((${eventDraft})({ id: crypto.randomUUID(), scheduleId: "bench-s" + (i % 10), title: "Событие " + i, start: day + "T09:00", end: day + "T10:30",
      recurrence: i % 3 ? { kind: "daily", interval: 2 } : { kind: "weekly", days: [1, 3], interval: 1 },
      location: "Аудитория 214", tags: ["bench"], done: i % 4 ? [] : [day], createdAt: stamp, updatedAt: stamp }));
  }
  const notes = [];
  for (let i = 0; i < 200; i++) notes.push({ id: crypto.randomUUID(), title: "Конспект " + i, scheduleId: null,
    content: JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "x".repeat(500) }] }] }),
    createdAt: stamp, updatedAt: stamp });
  const schedules = [];
  for (let i = 0; i < 10; i++) schedules.push({ id: "bench-s" + i, name: "Bench " + i, color: "#3E63DD", icon: "", visible: true, position: i, createdAt: stamp });
  store.setState({ schedules, events, notes });
  const ipc = window.__TRELVIK_IPC__;
  const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
  (async () => {
    const json = [], write = [], read = [];
    let content = "";
    for (let i = 0; i < 9; i++) {
      let t = performance.now();
      const { schedules, events, links, notes, settings } = store.getState();
      content = JSON.stringify({ format: "trelvik-backup", version: 1, exportedAt: new Date().toISOString(), schedules, events, links, notes, settings });
      json.push(performance.now() - t);
      t = performance.now();
      await ipc.invoke("write_backup", { date: "2026-12-" + pad(1 + i), content });
      write.push(performance.now() - t);
      t = performance.now();
      const back = await ipc.invoke("read_backup", { name: "trelvik-2026-12-" + pad(1 + i) + ".json" });
      read.push(performance.now() - t);
      if (back.length !== content.length) throw new Error("read back another text");
    }
    done({ mib: new TextEncoder().encode(content).length / 1048576, json: median(json), write: median(write), read: median(read) });
  })().catch((e) => done({ error: String(e) }));`);
if (figures.error) throw new Error(figures.error);
console.log(`automatic backup in the real program, ${figures.mib.toFixed(1)} MiB (median of 9):`);
console.log(`  page JSON of the store in WebKit: ${figures.json.toFixed(1)} ms (goal: under 100 ms)`);
console.log(
  `  write_backup from the page, through IPC, written and flushed: ${figures.write.toFixed(1)} ms (goal for the host write: under 50 ms)`,
);
console.log(`  read_backup of that file back into the page: ${figures.read.toFixed(1)} ms`);
await s.stop();
