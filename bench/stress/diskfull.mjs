#!/usr/bin/env node
// The data folder on a full disk: a small tmpfs holds it, a filler file takes
// the rest. Writes must fail with the store's snackbar while the program
// keeps running, nothing acknowledged before may be lost, and once space is
// free again writes work again. Needs root (it mounts the tmpfs).
import { execFileSync } from "node:child_process";
import { closeSync, mkdirSync, openSync, rmSync, writeSync } from "node:fs";
import { join } from "node:path";
import { Program, alive, appPids, freshEnv } from "../../testkit/program.mjs";
import { eventDraft } from "../../testkit/records.mjs";

const { env } = freshEnv();
const data = env.XDG_DATA_HOME;
mkdirSync(data, { recursive: true });
execFileSync("mount", ["-t", "tmpfs", "-o", "size=24m", "tmpfs", data]);
let s;
let failed = true;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A page-side helper: saves `n` events titled with `prefix`, and counts the
// save-failed snackbars that appear meanwhile.
const saves = `const [prefix, n, done] = arguments;
  const store = window.__TRELVIK_DATA__;
  window.__failures = window.__failures ?? 0;
  if (!window.__watching) {
    window.__watching = true;
    let shown = false;
    new MutationObserver(() => {
      const now = document.body.textContent.includes("Не удалось сохранить");
      if (now && !shown) window.__failures++;
      shown = now;
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  }
  (async () => {
    const schedule = store.getState().schedules[0];
    const before = window.__failures;
    const ids = [];
    for (let i = 0; i < n; i++) {
      const e = await store.getState().saveEvent((${eventDraft})({ scheduleId: schedule.id, title: prefix + i, start: "2026-12-20T10:00",
        end: "2026-12-20T11:00", note: "x".repeat(20000) }));
      ids.push(e.id);
      await new Promise((r) => setTimeout(r, 20));
    }
    await new Promise((r) => setTimeout(r, 300));
    done({ ids, failures: window.__failures - before });
  })();`;

function fill() {
  const fd = openSync(join(data, "filler"), "w");
  const block = Buffer.alloc(64 * 1024, 1);
  try {
    for (;;) writeSync(fd, block);
  } catch {
    // ENOSPC: the disk is full
  } finally {
    closeSync(fd);
  }
}

try {
  s = await Program.start({ env, ready: "data", timeout: 60000 });
  const [host] = appPids(env.HOME);
  const before = await s.executeAsync(saves, ["before-", 5]);
  fill();
  const during = await s.executeAsync(saves, ["during-", 40]);
  const up = alive(host) && (await s.invoke("launched_hidden", {})).ok !== undefined;
  rmSync(join(data, "filler"));
  await sleep(3500); // the failure snackbar goes away by itself
  const after = await s.executeAsync(saves, ["after-", 5]);
  await s.stop();
  s = null;
  await sleep(300);
  const db = join(data, "ru.qorv.trelvik", "trelvik.db");
  const check = `import json, sqlite3, sys
con = sqlite3.connect(sys.argv[1])
ids = set(r[0] for r in con.execute("SELECT id FROM events"))
want = json.loads(sys.argv[2])
print(json.dumps({"integrity": con.execute("PRAGMA integrity_check").fetchone()[0], "missing": [i for i in want if i not in ids]}))`;
  const acknowledged = [...before.ids, ...after.ids];
  const verdict = JSON.parse(
    execFileSync("/usr/bin/python3", ["-c", check, db, JSON.stringify(acknowledged)], { encoding: "utf8" }),
  );
  console.log(
    `full disk: ${before.ids.length} writes before (${before.failures} failed); while full ${during.failures} save-failed snackbar(s) ` +
      `for 40 writes; program ${up ? "kept running" : "DOWN"}; after freeing space ${after.ids.length} writes (${after.failures} failed); ` +
      `lost acknowledged writes ${verdict.missing.length}; integrity ${verdict.integrity}`,
  );
  failed = !(
    before.failures === 0 &&
    during.failures > 0 &&
    up &&
    after.failures === 0 &&
    verdict.missing.length === 0 &&
    verdict.integrity === "ok"
  );
} finally {
  if (s) await s.stop();
  await sleep(200);
  try {
    execFileSync("umount", ["-l", data]);
  } catch {}
}
process.exit(failed ? 1 : 0);
