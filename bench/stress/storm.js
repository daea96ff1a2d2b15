// Injected into the main window: a storm of data-store writes. Every write
// whose promise resolved with no save-failed snackbar in the meantime is
// queued in window.__storm.acks for the test to collect.
(function startStorm(seed, chains) {
  const store = window.__TRELVIK_DATA__;
  let state = seed >>> 0;
  const random = () => (state = (state * 1664525 + 1013904223) >>> 0) / 4294967296;
  const storm = { acks: [], failures: 0, running: true };
  window.__storm = storm;
  new MutationObserver(() => {
    if (document.body.textContent.includes("Не удалось сохранить")) storm.failures += 1;
  }).observe(document.body, { childList: true, subtree: true, characterData: true });

  const pad = (n) => String(n).padStart(2, "0");
  const day = (k) => {
    const d = new Date(2026, 11, 1 + k);
    return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  };
  const versions = new Map(); // live event id → last version written
  // Only these are ever deleted: a missing row of any other id is a lost write,
  // even when a delete was under way at the kill.
  const deletable = new Set();
  const ack = (entry) => {
    if (storm.failures === 0) storm.acks.push(entry);
  };

  async function baseline() {
    const s = store.getState();
    const schedule = s.schedules[0];
    const now = new Date().toISOString();
    const events = [];
    for (let i = 0; i < 30; i++) {
      const id = crypto.randomUUID();
      events.push({
        id,
        scheduleId: schedule.id,
        title: "v0",
        start: `${day(i % 20)}T09:00`,
        end: `${day(i % 20)}T10:00`,
        allDay: false,
        recurrence: i % 3 === 0 ? { kind: "daily", interval: 1 } : { kind: "none" },
        location: "",
        note: "",
        url: "",
        tags: [],
        exceptions: [],
        done: [],
        summaries: {},
        remindMin: null,
        sourceKey: null,
        createdAt: now,
        updatedAt: now,
      });
    }
    await store
      .getState()
      .restore({ schedules: s.schedules, events, links: s.links, notes: s.notes, settings: s.settings });
    events.forEach((e, i) => {
      versions.set(e.id, 0);
      if (i % 2) deletable.add(e.id);
    });
    ack({ op: "restore", ids: events.map((e) => e.id), deletable: [...deletable] });
  }

  function pick() {
    const ids = [...versions.keys()];
    return ids.length ? ids[Math.floor(random() * ids.length)] : null;
  }

  async function step() {
    const r = random();
    const s = store.getState();
    if (r < 0.25 || versions.size < 5) {
      const schedule = s.schedules[0];
      const k = Math.floor(random() * 20);
      const e = await store.getState().saveEvent({
        scheduleId: schedule.id,
        title: "v0",
        start: `${day(k)}T12:00`,
        end: `${day(k)}T13:00`,
        allDay: false,
        recurrence: { kind: "none" },
        location: "",
        note: "",
        url: "",
        tags: [],
        exceptions: [],
        done: [],
        summaries: {},
        remindMin: null,
        sourceKey: null,
      });
      versions.set(e.id, 0);
      const canGo = random() < 0.5;
      if (canGo) deletable.add(e.id);
      ack({ op: "create", id: e.id, v: 0, deletable: canGo });
      return;
    }
    const id = pick();
    const event = s.events.find((e) => e.id === id);
    if (!event) return;
    if (r < 0.55) {
      // An edit, and every other one a move by a day.
      const v = versions.get(id) + 1;
      versions.set(id, v);
      const start = v % 2 ? `${day(1 + Math.floor(random() * 20))}${event.start.slice(10)}` : event.start;
      await store
        .getState()
        .saveEvent({ ...event, title: `v${v}`, start, end: start.slice(0, 11) + event.end.slice(11) }, id);
      ack({ op: "edit", id, v });
    } else if (r < 0.75) {
      const date = event.start.slice(0, 10);
      await store.getState().toggleDone(id, date, true);
      ack({ op: "done", id, date });
    } else if (r < 0.9) {
      if (!deletable.has(id)) return;
      versions.delete(id);
      await store.getState().deleteEvent(id, true);
      ack({ op: "delete", id });
    } else {
      const date = event.start.slice(0, 10);
      await store.getState().setSummary(id, date, `summary ${versions.get(id)}`);
      ack({ op: "summary", id, date });
    }
  }

  baseline().then(
    () => {
      for (let c = 0; c < chains; c++) {
        (async () => {
          while (storm.running) {
            await step();
            await new Promise((r) => setTimeout(r, 0)); // let IPC answers in between
          }
        })().catch((e) => (storm.error = String(e)));
      }
    },
    (e) => (storm.error = String(e)),
  );
  return true;
});
