import { readdirSync, readFileSync } from "node:fs";

// CPU time (ms) the processes `pids` have used so far, every thread counted:
// beside a wall-clock figure it says how much of it was this program's own
// work and how much waiting for a busy machine.
export function cpuMs(pids) {
  let ns = 0;
  for (const pid of pids) {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {}
    for (const task of tasks) {
      try {
        ns += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]);
      } catch {}
    }
  }
  return ns / 1e6;
}

// Page faults the processes `pids` have taken so far (minor and major): on
// this kind of machine each costs microseconds, so fresh memory touched per
// call shows here before it shows in the wall-clock figure.
export function faults(pids) {
  let n = 0;
  for (const pid of pids) {
    try {
      // Fields after the command's closing parenthesis: minflt is the 8th, majflt the 10th.
      const f = readFileSync(`/proc/${pid}/stat`, "latin1").split(") ")[1].split(" ");
      n += Number(f[7]) + Number(f[9]);
    } catch {}
  }
  return n;
}

// The IPC round trip a benchmark measures in a page of the real binary: a
// text of `mb` MB sent to the host as an event and delivered back to the
// page that listens. Answers the median of five and whether it came back whole.
export function echoRoundTrip(s, mb) {
  return s.executeAsync(
    `const done = arguments[1];
     const ipc = window.__TRELVIK_IPC__;
     const text = "x".repeat(arguments[0] * 1024 * 1024 - 8) + "ёжик";
     const runs = [];
     let resolveGot;
     let last = "";
     const id = ipc.register((m) => { last = m.payload; resolveGot(); });
     ipc.invoke("plugin:event|listen", { event: "bench://echo", handler: id }).then(async () => {
       for (let i = 0; i < 5; i++) {
         const got = new Promise((res) => (resolveGot = res));
         const t = performance.now();
         await ipc.invoke("plugin:event|emit", { event: "bench://echo", payload: text });
         await got;
         runs.push(performance.now() - t);
       }
       runs.sort((a, b) => a - b);
       ipc.unregister(id);
       done({ median: runs[2], intact: last === text });
     });`,
    [mb],
  );
}
