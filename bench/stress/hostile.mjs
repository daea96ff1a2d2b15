#!/usr/bin/env node
// A hostile page on the real program: many malformed calls through the
// page's own entry and raw messages with a wrong key. The program must stay
// up, answer every call with an error text, and let no wrong-key call through.
//   node bench/stress/hostile.mjs [messages, default 100000]
import { readFileSync } from "node:fs";
import { Program, alive } from "../../testkit/program.mjs";

const total = Number(process.argv[2] ?? 100000);
// One function expression, called in the page; the formatter ends the file
// as a statement, whose semicolon would end the call's parentheses.
const script = readFileSync(new URL("./hostile.js", import.meta.url), "utf8")
  .trim()
  .replace(/;$/, "");
const s = await Program.start({ ready: "ipc", timeout: 60000 });
let failed = false;
try {
  const [host] = s.pids();
  const sum = { sent: 0, errors: 0, accepted: [], odd: [], wrongKeySent: 0, wrongKeyAnswered: 0 };
  const chunk = 1000; // each chunk is one script call, inside the driver's 30 s limit
  const started = Date.now();
  for (let i = 0; i < total; i += chunk) {
    const r = await s.executeAsync(
      `const done = arguments[arguments.length - 1]; (${script})(arguments[0], arguments[1], done);`,
      [i + 1, Math.min(chunk, total - i)],
    );
    for (const k of ["sent", "errors", "wrongKeySent", "wrongKeyAnswered"]) sum[k] += r[k];
    sum.accepted.push(...r.accepted);
    sum.odd.push(...r.odd);
    if (!alive(host)) break;
  }
  const secs = ((Date.now() - started) / 1000).toFixed(1);
  const stillUp = alive(host) && s.pids().length === 1 && s.pids()[0] === host;
  const answers = await s.invoke("launched_hidden", {}).catch((e) => ({ err: String(e) }));
  console.log(
    `hostile page: ${sum.sent + sum.wrongKeySent} messages in ${secs} s; right key ${sum.sent}: ${sum.errors} answered with an error text, ` +
      `${sum.accepted.length} accepted ${JSON.stringify(sum.accepted.slice(0, 5))}, ${sum.odd.length} odd answers ${JSON.stringify(sum.odd.slice(0, 3))}; ` +
      `wrong key ${sum.wrongKeySent}: ${sum.wrongKeyAnswered} answered; program ${stillUp ? "still running, same process" : "ENDED OR RESTARTED"}; ` +
      `a normal call afterwards: ${JSON.stringify(answers)}`,
  );
  failed = !stillUp || sum.errors !== sum.sent || sum.wrongKeyAnswered > 0 || !("ok" in answers);
} finally {
  await s.stop();
}
process.exit(failed ? 1 : 0);
