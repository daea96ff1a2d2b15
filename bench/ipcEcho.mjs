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
