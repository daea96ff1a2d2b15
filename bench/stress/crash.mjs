#!/usr/bin/env node
// Crash runs of the real program: the page storms the data store with
// writes, the test collects every acknowledged one, kills a process at a
// random moment, checks trelvik.db against what was acknowledged, and starts
// the program again.
//   node bench/stress/crash.mjs [runs] [host|web]
// Runs under a display and a session bus (scripts/stress.sh provides both).
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Program, appPids, descendants, freshEnv } from "../../testkit/program.mjs";

const runs = Number(process.argv[2] ?? 100);
const victim = process.argv[3] ?? "host";
// One function expression, called in the page; the formatter ends the file
// as a statement, whose semicolon would end the call's parentheses.
const storm = readFileSync(new URL("./storm.js", import.meta.url), "utf8")
  .trim()
  .replace(/;$/, "");
const checker = new URL("./check_db.py", import.meta.url).pathname;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The store's error once its data is loaded. Generous: five helpers may be
// building on the same machine.
async function storeError(s) {
  await s.dataReady({ timeout: 60000 });
  return s.execute("return window.__TRELVIK_DATA__.getState().error");
}

function webProcesses(hostPid) {
  return descendants(hostPid).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, "latin1").includes("WebKitWebProcess");
    } catch {
      return false;
    }
  });
}

async function oneRun(n) {
  const { env } = freshEnv();
  const dbFile = join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "trelvik.db");
  let s = await Program.start({ env });
  const result = { acks: 0, lost: 0, integrity: "ok", recovered: true, details: [] };
  try {
    if ((await storeError(s)) !== null) throw new Error("the first start failed");
    await s.execute(`return (${storm})(arguments[0], 1)`, [n * 7919 + 1]);
    const acks = [];
    const killAt = Date.now() + 300 + Math.random() * 2500;
    while (Date.now() < killAt) {
      const got = await s.execute("return window.__storm ? window.__storm.acks.splice(0) : []");
      acks.push(...got);
      await sleep(Math.min(30, Math.max(0, killAt - Date.now())));
    }
    const [host] = appPids(env.HOME);
    if (victim === "host") {
      process.kill(host, "SIGKILL");
    } else {
      // The web process alone: the host must bring the page back in a new
      // one (WebDriver drops its session on a crashed page, so the new
      // process is what is watched), and nothing acknowledged may be lost.
      const killed = webProcesses(host);
      for (const pid of killed) process.kill(pid, "SIGKILL");
      const deadline = Date.now() + 15000;
      result.recovered = false;
      while (Date.now() < deadline && !result.recovered) {
        await sleep(100);
        result.recovered = webProcesses(host).some((pid) => !killed.includes(pid));
      }
      if (!result.recovered) result.details.push("no new web process after the kill");
    }
    result.acks = acks.length;
    await s.stop();
    await sleep(200);
    const ackFile = join(env.HOME, "acks.json");
    writeFileSync(ackFile, JSON.stringify(acks));
    const verdict = JSON.parse(execFileSync("/usr/bin/python3", [checker, dbFile, ackFile], { encoding: "utf8" }));
    result.lost = verdict.lost;
    result.integrity = verdict.integrity;
    result.details = verdict.details;

    // The next start must load the data without the recovery screen.
    s = await Program.start({ env });
    const error = await storeError(s).catch((e) => String(e));
    if (error !== null) {
      result.recovered = false; // the next start showed no data
      result.details.push(`restart: ${error}`);
    }
  } finally {
    await s.stop();
  }
  return result;
}

let acknowledged = 0,
  lost = 0,
  integrityFailures = 0,
  unrecovered = 0,
  done = 0,
  broken = 0;
for (let n = 0; n < runs; n++) {
  // A run whose first start or storm failed checks nothing: it is counted
  // and named, and the next run goes on.
  const r = await oneRun(n).catch((failure) => {
    broken += 1;
    console.log(`run ${n + 1} did not complete: ${failure}`);
    return null;
  });
  if (r === null) continue;
  done += 1;
  acknowledged += r.acks;
  lost += r.lost;
  if (r.integrity !== "ok") integrityFailures += 1;
  if (!r.recovered) unrecovered += 1;
  if (r.lost || r.integrity !== "ok" || !r.recovered) console.log(`run ${n + 1}: ${JSON.stringify(r)}`);
}
console.log(
  `crash (${victim} killed): runs ${done}, acknowledged writes ${acknowledged}, lost writes ${lost}, ` +
    `integrity failures ${integrityFailures}, starts without data ${unrecovered}, runs not completed ${broken}`,
);
process.exit(lost || integrityFailures || unrecovered || broken ? 1 : 0);
