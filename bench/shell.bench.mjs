// The real binary under Xvfb: start to first paint (cold and warm), memory of
// the whole process tree, and IPC round trips with large arguments.
import { Program } from "../testkit/program.mjs";
import { treePss } from "./processTree.mjs";
import { echoRoundTrip } from "./ipcEcho.mjs";

const ms = (x) => `${x.toFixed(1)} ms`;

const t0 = Date.now();
const s = await Program.start();
await s.waitFor(() =>
  s.execute(
    "return performance.getEntriesByName('first-contentful-paint').length > 0 || performance.getEntriesByType('paint').length > 0",
  ),
);
const paint = await s.execute(
  `const p = performance.getEntriesByType('paint'); return { origin: performance.timeOrigin, first: p.length ? p[0].startTime : null };`,
);
console.log(`start to first paint (cold, from launching the session): ${ms(paint.origin + paint.first - t0)}`);

const warm = [];
for (let i = 0; i < 5; i++) {
  await s.navigate("trelvik://localhost/index.html");
  await s.waitFor(() => s.execute("return performance.getEntriesByType('paint').length > 0"));
  warm.push(await s.execute("return performance.getEntriesByType('paint')[0].startTime"));
}
warm.sort((a, b) => a - b);
console.log(`document load to first paint (warm, median of 5): ${ms(warm[2])}`);

await new Promise((r) => setTimeout(r, 1000));
const { pids, kib: total } = treePss(s.driver.pid);
console.log(
  `memory of the process tree (host + WebKit processes, ${pids.length} processes): ${(total / 1024).toFixed(1)} MiB PSS`,
);

console.log(`long texts go by: ${await s.execute("return window.__TRELVIK_IPC__.longTexts")}`);
for (const mb of [1, 10]) {
  const r = await echoRoundTrip(s, mb);
  console.log(
    `IPC round trip, ${mb} MB text to the host and back to the page (median of 5): ${ms(r.median)}  goal: ${mb === 10 ? "at most 250 ms" : "-"}`,
  );
}
for (const mb of [1, 10]) {
  const r = await s.executeAsync(
    `const done = arguments[1];
     const ipc = window.__TRELVIK_IPC__;
     const text = "x".repeat(arguments[0] * 1024 * 1024);
     (async () => {
       const runs = [];
       for (let i = 0; i < 5; i++) {
         const t = performance.now();
         // Read and refused by its type after the whole text crossed over.
         await ipc.invoke("toast_visible", { visible: text }).catch(() => undefined);
         runs.push(performance.now() - t);
       }
       runs.sort((a, b) => a - b);
       done(runs[2]);
     })();`,
    [mb],
  );
  console.log(`IPC call with a ${mb} MB text argument and a short answer (median of 5): ${ms(r)}`);
}
await s.stop();
