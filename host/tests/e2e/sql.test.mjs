// The SQL component through the page of the real binary.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { Program, VERSION } from "../../../testkit/program.mjs";

let s;
let home;
const db = "sqlite:trelvik.db";
before(async () => {
  s = await Program.start({ ready: "ipc" });
  home = s.env.XDG_DATA_HOME;
});
after(async () => s && (await s.stop()));

test("load creates the database in the data folder and migrates it", async () => {
  assert.deepEqual(await s.invoke("plugin:sql|load", { db }), { ok: db });
  assert.ok(existsSync(join(home, "ru.qorv.trelvik", "trelvik.db")));
  const tables = await s.invoke("plugin:sql|select", {
    db,
    query:
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE '\\_%' ESCAPE '\\' ORDER BY name",
    values: [],
  });
  assert.deepEqual(
    tables.ok.map((r) => r.name),
    ["events", "links", "notes", "schedules", "settings"],
  );
});

test("parameters are bound by type and rows come back typed", async () => {
  const ins = await s.invoke("plugin:sql|execute", {
    db,
    query: "INSERT INTO schedules (id, name, color, visible, position, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
    values: ["s1", "Тестовое", "#3E63DD", 0, 7, "2026-12-15T10:00:00.000Z"],
  });
  // The page may have seeded its sample schedules already: the last id is the new row's own.
  const rowid = await s.invoke("plugin:sql|select", {
    db,
    query: "SELECT rowid AS r FROM schedules WHERE id = $1",
    values: ["s1"],
  });
  assert.deepEqual(ins, { ok: [1, rowid.ok[0].r] });
  await s.invoke("plugin:sql|execute", {
    db,
    query:
      "INSERT INTO events (id, schedule_id, title, start, end, remind_min, source_key, created_at, updated_at) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9)",
    values: ["e1", "s1", "Лекция", "2026-12-15T09:00", "2026-12-15T10:30", 15, null, "x", "x"],
  });
  const rows = await s.invoke("plugin:sql|select", {
    db,
    query: "SELECT * FROM events WHERE schedule_id = $1",
    values: ["s1"],
  });
  assert.equal(rows.ok.length, 1);
  const e = rows.ok[0];
  assert.equal(e.title, "Лекция");
  assert.equal(e.remind_min, 15);
  assert.equal(e.source_key, null);
  assert.equal(e.all_day, 0);
  assert.equal(e.recurrence, '{"kind":"none"}');
  assert.equal(e.done, "[]");
});

test("bad statements are refused and the connection stays usable", async () => {
  const bad = [
    { query: "SELEC 1", values: [] },
    { query: "SELECT $1, $2", values: [1] },
    { query: "SELECT $1", values: [{ a: 1 }] },
  ];
  for (const b of bad) {
    const r = await s.invoke("plugin:sql|select", { db, ...b });
    assert.ok(typeof r.err === "string" && r.err.length > 0, JSON.stringify(r));
  }
  assert.ok((await s.invoke("plugin:sql|select", { db: "sqlite:../elsewhere.db", query: "SELECT 1", values: [] })).err);
  const ok = await s.invoke("plugin:sql|select", {
    db,
    query: "SELECT COUNT(*) AS n FROM schedules WHERE id = $1",
    values: ["s1"],
  });
  assert.deepEqual(ok, { ok: [{ n: 1 }] });
});

// fts3_tokenizer answers a library address and makes FTS3 call through any
// address it is given: from page script that was a crash of the host, or
// worse. The page's own statements go on working.
test("page SQL gets no native address and cannot weaken the file; the host goes on answering", async () => {
  const tokenizer = "the function fts3_tokenizer is not allowed";
  const cases = [
    ["SELECT fts3_tokenizer('simple') AS p", [], tokenizer],
    ["SELECT fts3_tokenizer('x', X'4141414141414141')", [], tokenizer],
    ["SELECT fts3_tokenizer($1, $2)", ["x", "AAAAAAAA"], tokenizer],
    [
      "PRAGMA journal_mode = DELETE",
      [],
      "PRAGMA journal_mode cannot be set: statements may read pragmas, not change them",
    ],
    [
      "PRAGMA writable_schema = ON",
      [],
      "PRAGMA writable_schema cannot be set: statements may read pragmas, not change them",
    ],
  ];
  for (const [query, values, err] of cases) {
    assert.deepEqual(await s.invoke("plugin:sql|select", { db, query, values }), { err }, query);
  }
  const table = await s.invoke("plugin:sql|execute", {
    db,
    query: "CREATE VIRTUAL TABLE temp.t USING fts3(tokenize=x)",
    values: [],
  });
  assert.deepEqual(table, { err: "unknown tokenizer: x" });
  assert.deepEqual(await s.invoke("plugin:sql|select", { db, query: "PRAGMA journal_mode", values: [] }), {
    ok: [{ journal_mode: "wal" }],
  });
  assert.deepEqual(await s.invoke("plugin:sql|select", { db, query: "PRAGMA quick_check", values: [] }), {
    ok: [{ quick_check: "ok" }],
  });
  assert.deepEqual(await s.invoke("plugin:app|version"), { ok: VERSION });
});

// A heap limit is the whole process's: set from page script it failed every
// later statement of every window with "out of memory" until a restart.
test("page SQL may read pragmas but set none, the heap limits among them", async () => {
  const refused = (name) => ({ err: `PRAGMA ${name} cannot be set: statements may read pragmas, not change them` });
  for (const [query, name] of [
    ["PRAGMA hard_heap_limit = 1", "hard_heap_limit"],
    ["PRAGMA soft_heap_limit = 1", "soft_heap_limit"],
    ["PRAGMA cache_size = -1000000000", "cache_size"],
    ["PRAGMA main.mmap_size(1)", "mmap_size"],
  ]) {
    assert.deepEqual(await s.invoke("plugin:sql|select", { db, query, values: [] }), refused(name), query);
  }
  const read = await s.invoke("plugin:sql|select", {
    db,
    query:
      "SELECT (SELECT hard_heap_limit FROM pragma_hard_heap_limit) AS h, (SELECT count(*) FROM pragma_table_info('events')) > 0 AS t",
    values: [],
  });
  assert.deepEqual(read, { ok: [{ h: 0, t: 1 }] });
  // Every later statement still runs.
  assert.deepEqual(
    await s.invoke("plugin:sql|select", {
      db,
      query: "SELECT count(*) >= 0 AS ok, length(printf('%.1000c', 'x')) AS n FROM schedules",
      values: [],
    }),
    { ok: [{ ok: 1, n: 1000 }] },
  );
});

// Every byte of a blob becomes a number of a JSON list: 40 MB of bytes took
// 1.7 GB of host memory and 20 s before any limit.
test("an answer past 64 MiB of JSON is refused before it is built", async () => {
  const tooLarge = {
    err: "the answer is too large: its rows come to more than 64 MiB of JSON; select fewer rows or smaller values",
  };
  for (const query of [
    "SELECT randomblob(40000000) AS b",
    "SELECT zeroblob(34000000) AS b",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70) SELECT printf('%.1000000c', 'x') AS t FROM n",
  ]) {
    assert.deepEqual(await s.invoke("plugin:sql|select", { db, query, values: [] }), tooLarge, query);
  }
  const fits = await s.invoke("plugin:sql|select", {
    db,
    query: "SELECT length(zeroblob(1000)) AS n, zeroblob(3) AS b",
    values: [],
  });
  assert.deepEqual(fits, { ok: [{ n: 1000, b: [0, 0, 0] }] });
  assert.deepEqual(await s.invoke("plugin:app|version"), { ok: VERSION });
});

// Answers of 64 KB and more come over the web extension, read there by the
// engine's JSON reader: each must be what JSON.parse of the same text gives.
test("long answers arrive as the page's own JSON reader would read them", async () => {
  const r = await s.executeAsync(`const done = arguments[0];
    const ipc = window.__TRELVIK_IPC__;
    const rows = (n) => "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < " + n + ") ";
    const text = "ё😀\\u0000</script>\\u2028\\"\\\\" + "z".repeat(300);
    (async () => {
      const out = { path: ipc.longTexts };
      const a = await ipc.invoke("plugin:sql|select", { db: "${db}", values: ["p", text],
        query: rows(300) + 'SELECT i, $1 AS "__proto__", $2 AS t, 9007199254740993 AS big, 0.1 AS f, 1e300 AS e, -0.0 AS z, NULL AS empty FROM r' });
      const row = a[299];
      out.rows = a.length;
      // The host writes a row's columns in name order.
      const want = JSON.stringify({ ["__proto__"]: "p", big: 9007199254740992, e: 1e300, empty: null, f: 0.1, i: 300, t: text, z: 0 });
      out.values = JSON.stringify(row) === want || JSON.stringify(row).slice(0, 200);
      // "__proto__" as the row's own key, not its prototype.
      out.ownProto = Object.getPrototypeOf(row) === Object.prototype && Object.getOwnPropertyNames(row).includes("__proto__");
      const cyrillic = await ipc.invoke("plugin:sql|select", { db: "${db}", values: [], query: rows(4000) + "SELECT 'жёлтый лист' AS t FROM r" });
      out.cyrillic = cyrillic.length === 4000 && cyrillic.every((x) => x.t === "жёлтый лист");
      // A long refusal rejects the call with its text, as a short one does.
      const name = "x".repeat(70000);
      out.refusal = await ipc.invoke("plugin:sql|select", { db: "${db}", values: [], query: "SELECT " + name }).then(() => "answered", (e) => typeof e === "string" && e.includes(name));
      done(out);
    })().catch((e) => done({ error: String(e) }));`);
  assert.deepEqual(r, { path: "extension", rows: 300, values: true, ownProto: true, cyrillic: true, refusal: true });
});

// The host's figures from /proc: threads, resident and peak memory in kB.
function figures() {
  const [pid] = s.pids();
  const text = readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(text)[1]);
  return { threads: field("Threads"), rss: field("VmRSS"), hwm: field("VmHWM") };
}

test("what is written is what is bounded: escapes counted, huge values never built", async (t) => {
  const start = figures();
  const escapes = await s.invoke("plugin:sql|select", { db, query: "SELECT printf('%.60000000c', char(1)) AS t" });
  assert.match(String(escapes.err), /^the answer is too large/);
  const afterEscapes = figures();
  const tooBig = "string or blob too big: a text or blob may hold at most 64 MiB here";
  for (const query of [
    "SELECT length(zeroblob(1e9)) AS n",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) " +
      "SELECT length(group_concat(printf('%.1000000c', 'x'), '')) AS n FROM n",
  ])
    assert.deepEqual(await s.invoke("plugin:sql|select", { db, query }), { err: tooBig }, query);
  const end = figures();
  t.diagnostic(
    `VmHWM ${start.hwm} kB at start, ${afterEscapes.hwm} kB after 60 MB of char(1), ${end.hwm} kB after ` +
      `zeroblob(1e9) and a 900 MB group_concat; VmRSS ${end.rss} kB; threads ${end.threads}`,
  );
  // Written out, the escapes alone were 360 MB.
  assert.ok(end.hwm - start.hwm < 300 * 1024, `peak grew by ${end.hwm - start.hwm} kB`);
  assert.deepEqual(await s.invoke("plugin:sql|select", { db, query: "SELECT 1 AS one" }), { ok: [{ one: 1 }] });
});

test("only the program's own database loads", async (t) => {
  const before = figures();
  for (let i = 0; i < 500; i++) {
    const name = `sqlite:page-${i}.db`;
    assert.deepEqual(
      await s.invoke("plugin:sql|load", { db: name }),
      { err: `database ${name} is not one of this program's databases (sqlite:trelvik.db)` },
      name,
    );
  }
  const after = figures();
  t.diagnostic(`threads ${before.threads} before 500 loads of other names, ${after.threads} after`);
  assert.ok(after.threads <= before.threads + 2, `threads ${before.threads} → ${after.threads}`);
  assert.deepEqual(
    readdirSync(join(home, "ru.qorv.trelvik")).filter((f) => f.startsWith("page-")),
    [],
  );
  assert.deepEqual(await s.invoke("plugin:sql|load", { db }), { ok: db });
});

test("deleting a schedule removes its events", async () => {
  await s.invoke("plugin:sql|execute", { db, query: "DELETE FROM schedules WHERE id = $1", values: ["s1"] });
  const left = await s.invoke("plugin:sql|select", {
    db,
    query: "SELECT COUNT(*) AS n FROM events WHERE id = $1",
    values: ["e1"],
  });
  assert.deepEqual(left, { ok: [{ n: 0 }] });
});

// Answers of worker-thread commands, followed by reloads that let WebKit
// collect their values: the program and its page stay alive and answer.
test("many answered calls and reloads leave the program running", async () => {
  const rows = Array.from({ length: 60 }, (_, i) => [`load-${i}`, `Load ${i}`, "#3E63DD", "2026-01-01T00:00:00.000Z"]);
  const insert = {
    query: `INSERT INTO schedules (id, name, color, created_at) VALUES ${rows.map((_, i) => `($${i * 4 + 1}, $${i * 4 + 2}, $${i * 4 + 3}, $${i * 4 + 4})`).join(", ")}`,
    values: rows.flat(),
  };
  assert.deepEqual((await s.invoke("plugin:sql|execute", { db, batch: [insert] })).err, undefined);
  const answers = await s.executeAsync(`const done = arguments[0];
    const ipc = window.__TRELVIK_IPC__;
    const calls = Array.from({ length: 300 }, () => ipc.invoke("plugin:sql|select", { db: "${db}", query: "SELECT * FROM schedules", values: [] }));
    Promise.all(calls).then((all) => done(all.map((r) => r.length)));`);
  assert.equal(answers.length, 300);
  assert.ok(
    answers.every((n) => n >= 60),
    JSON.stringify(answers.slice(0, 5)),
  );
  for (let i = 0; i < 3; i++) {
    await s.navigate("trelvik://localhost/index.html");
    await s.ipcReady();
    assert.deepEqual(
      await s.invoke("plugin:sql|select", {
        db,
        query: "SELECT COUNT(*) AS n FROM schedules WHERE id LIKE 'load-%'",
        values: [],
      }),
      { ok: [{ n: 60 }] },
    );
  }
});
