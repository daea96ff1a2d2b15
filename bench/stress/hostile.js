// Injected into the main window: sends malformed calls to the host. Calls
// through the page's own entry (right key) must each be answered with an
// error text; raw messages with a wrong key must reach nothing.
(async function hostile(seed, count, done) {
  let state = seed >>> 0;
  const random = () => (state = (state * 1664525 + 1013904223) >>> 0) / 4294967296;
  const int = (n) => Math.floor(random() * n);
  const choose = (list) => list[int(list.length)];
  const ipc = window.__TRELVIK_IPC__;
  const post = (m) => window.webkit.messageHandlers.ipc.postMessage(m);

  // Commands whose every argument is required, with its kind.
  const catalogue = [
    ["toast_visible", { visible: "bool" }],
    [
      "notify_actions",
      { title: "text", body: "text", eventId: "text", date: "text", doneLabel: "text", snoozeLabel: "text" },
    ],
    ["set_tray_labels", { open: "text", widget: "text", quit: "text" }],
    ["set_tray_tooltip", { text: "text" }],
    ["set_close_to_tray", { value: "bool" }],
    ["write_backup", { date: "text", content: "text" }],
    ["read_backup", { name: "text" }],
    ["show_toast", { toast: "any" }],
    ["plugin:event|emit", { event: "text" }],
    ["plugin:event|listen", { event: "text", handler: "int" }],
    ["plugin:sql|select", { db: "text", query: "text", values: "array" }],
  ];
  const cyrillic = (n) => "а".repeat(n);
  const lone = () => choose(["\ud800", "\udfff", "\ud800\ud800", "x\udc00y"]);
  const nested = (depth) => {
    let v = [];
    for (let i = 0; i < depth; i++) v = [v];
    return v;
  };
  function junk(depth = 0) {
    switch (int(depth > 2 ? 6 : 9)) {
      case 0:
        return null;
      case 1:
        return random() < 0.5;
      case 2:
        return choose([0, -1, 1.5, 1e308, -0, 2 ** 53 + 1]);
      case 3:
        return "a" + cyrillic(int(80));
      case 4:
        return lone() + cyrillic(int(5));
      case 5:
        return String.fromCharCode(...Array.from({ length: int(20) }, () => int(0x3000)));
      case 6:
        return Array.from({ length: int(4) }, () => junk(depth + 1));
      case 7:
        return Object.fromEntries(Array.from({ length: int(4) }, () => [lone() + int(9), junk(depth + 1)]));
      default:
        return nested(1 + int(3000));
    }
  }
  const kinds = { text: "string", bool: "boolean", int: "number", array: "array" };
  function wrongFor(kind) {
    for (;;) {
      const v = junk();
      const t = Array.isArray(v) ? "array" : v === null ? "null" : typeof v;
      if (t !== kinds[kind]) return v;
    }
  }
  let bigLeft = 3; // texts of 50 MB: a few, they are slow to build and send
  function malformed() {
    const r = random();
    if (r < 0.1)
      return [
        choose(["", "restart\u0000", "RESTART", "plugin:", "plugin:|", "plugin:sql", lone(), cyrillic(300)]),
        junk(),
      ];
    if (r < 0.15) return ["plugin:nope|" + cyrillic(int(10)), junk()];
    const [cmd, spec] = choose(catalogue);
    const args = {};
    for (const [k, kind] of Object.entries(spec))
      args[k] = kind === "bool" ? true : kind === "int" ? 1 : kind === "array" ? [] : "ok";
    const keys = Object.keys(spec);
    const key = choose(keys);
    // Exactly one argument goes wrong: missing, or of another kind. (Any
    // value fits an "any" argument, so that one is left out.)
    if (spec[key] === "any" || random() < 0.3) delete args[key];
    else args[key] = wrongFor(spec[key]);
    if (bigLeft > 0 && random() < 0.0005) {
      bigLeft--;
      args.extra = "я".repeat(25 * 1024 * 1024); // 50 MB as UTF-8
    }
    for (let i = int(3); i > 0; i--) args[lone() + "extra" + i] = junk();
    return [cmd, args];
  }

  const result = { sent: 0, errors: 0, accepted: [], odd: [], wrongKeySent: 0, wrongKeyAnswered: 0 };
  const batch = 100;
  for (let i = 0; i < count; i += batch) {
    const calls = [];
    for (let j = 0; j < batch && i + j < count; j++) {
      if (random() < 0.05) {
        // A raw message without this start's key: the command is one that
        // would show itself if it ever ran.
        result.wrongKeySent++;
        const m = choose([
          { cmd: "restart", key: "0".repeat(32), args: "{}" },
          { cmd: "quit_app", key: null },
          "not an object",
          42,
          { cmd: "restart", args: "{}" },
          { cmd: "restart", key: ["x"], args: "{" },
        ]);
        calls.push(
          // The host answers every call it takes with a JSON text; a dropped
          // message's promise settles empty (or not at all).
          // (A message that is no object at all is answered with an error
          // text before any key is read; it reaches no command either.)
          Promise.race([
            post(m).then((v) => typeof v === "string" && typeof m === "object" && result.wrongKeyAnswered++),
            new Promise((r) => setTimeout(r, 200)),
          ]).catch(() => undefined),
        );
        continue;
      }
      const [cmd, args] = malformed();
      result.sent++;
      calls.push(
        ipc.invoke(cmd, args).then(
          () => result.accepted.length < 5 && result.accepted.push(cmd),
          (e) =>
            typeof e === "string" && e.length > 0
              ? result.errors++
              : result.odd.length < 5 && result.odd.push(String(e)),
        ),
      );
    }
    await Promise.all(calls);
  }
  done(result);
});
