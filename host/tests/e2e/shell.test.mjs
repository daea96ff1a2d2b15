// The real binary through WebDriver: the embedded page and its policy, the
// command protocol's answers, the grants and the event bus.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { BINARY, LOOPBACK_UPDATE_ENDPOINT, Program, VERSION } from "../../../testkit/program.mjs";

let s;
before(async () => {
  s = await Program.start({ ready: "ipc" });
});
after(async () => s && (await s.stop()));

test("the page is served from the binary under its policy", async () => {
  assert.equal(await s.url(), "trelvik://localhost/index.html");
  assert.equal(await s.title(), "Trelvik");
  const r = await s.execute(`
    const html = document.documentElement;
    return {
      theme: html.getAttribute("data-theme"),         // the inline theme script ran: its hash is allowed
      background: getComputedStyle(html).backgroundColor,  // the nonce'd inline style applied
      label: window.__TRELVIK_IPC__.label,
    };`);
  assert.ok(["dark", "light"].includes(r.theme), `theme ${r.theme}`);
  assert.match(r.background, /rgb\((10, 10, 10|244, 244, 243)\)/);
  assert.equal(r.label, "main");
});

test("inline scripts and styles without the document's hashes and nonces are refused", async () => {
  const r = await s.executeAsync(`
    const done = arguments[0];
    const violations = [];
    // Reports come as events some time later: answer once both kinds are in
    // (or after a long while, so a missing one fails below, not by a hang).
    const finish = () => done({ injected: window.__injected ?? null, color: getComputedStyle(document.body).color, violations });
    const both = () => ["script-src", "style-src"].every((k) => violations.some((d) => d.startsWith(k)));
    document.addEventListener("securitypolicyviolation", (e) => {
      violations.push(e.violatedDirective);
      if (both()) finish();
    });
    setTimeout(finish, 10000);
    const sc = document.createElement("script");
    sc.textContent = "window.__injected = 1";
    document.head.appendChild(sc);
    const st = document.createElement("style");
    st.textContent = "body { color: rgb(1, 2, 3) }";
    document.head.appendChild(st);`);
  assert.equal(r.injected, null);
  assert.notEqual(r.color, "rgb(1, 2, 3)");
  assert.ok(
    r.violations.some((d) => d.startsWith("script-src")),
    JSON.stringify(r.violations),
  );
  assert.ok(
    r.violations.some((d) => d.startsWith("style-src")),
    JSON.stringify(r.violations),
  );
});

test("every document load gets a fresh style nonce", async () => {
  const nonce = () => s.execute(`return document.querySelector("style").nonce`);
  const first = await nonce();
  await s.navigate("trelvik://localhost/index.html");
  const second = await nonce();
  assert.match(first, /^\d+$/);
  assert.match(second, /^\d+$/);
  assert.notEqual(first, second);
});

test("any other path of the page serves the document", async () => {
  for (const path of ["/", "/week", "/assets/missing.js.map", "/a/b/c/"]) {
    await s.navigate(`trelvik://localhost${path}`);
    const r = await s.execute(
      `return { title: document.title, root: !!document.getElementById("root"), ipc: !!window.__TRELVIK_IPC__ }`,
    );
    assert.deepEqual(r, { title: "Trelvik", root: true, ipc: true }, path);
  }
  await s.navigate("trelvik://localhost/index.html");
});

test("command names match exactly and arguments are read by key and type", async () => {
  const cases = [
    [["Write_backup", { date: "2026-01-01", content: "{}" }], { err: "Command Write_backup not found" }],
    [["write_backup ", { date: "2026-01-01", content: "{}" }], { err: "Command write_backup  not found" }],
    // A NUL inside the name is part of it: this must not run restart.
    [["restart\u0000", {}], { err: "Command restart\u0000 not found" }],
    [
      ["write_backup", { date: "2026-01-01" }],
      { err: "invalid args `content` for command `write_backup`: command write_backup missing required key content" },
    ],
    [
      ["write_backup", { date: 20260101, content: "{}" }],
      { err: "invalid args `date` for command `write_backup`: invalid type: integer `20260101`, expected a string" },
    ],
    [
      ["toast_visible", { visible: "true" }],
      { err: 'invalid args `visible` for command `toast_visible`: invalid type: string "true", expected a boolean' },
    ],
    [["set_close_to_tray", { value: true, extra: 1 }], { ok: null }],
    [["launched_hidden", {}], { ok: false }],
  ];
  for (const [[cmd, args], expected] of cases) assert.deepEqual(await s.invoke(cmd, args), expected, cmd);
  // No arguments, a list back (the morning digest may be waiting in it).
  const taken = await s.invoke("take_toasts", {});
  assert.ok(Array.isArray(taken.ok) && taken.ok.every((t) => typeof t.id === "string"), JSON.stringify(taken));
});

test("a bytes payload is not read as arguments", async () => {
  const r = await s.executeAsync(`const done = arguments[0];
    window.__TRELVIK_IPC__.invoke("read_backup", new Uint8Array([1, 2, 3])).then((ok) => done({ ok }), (err) => done({ err }));`);
  assert.deepEqual(r, {
    err: "invalid args `name` for command `read_backup`: command read_backup expected a value for key name but the IPC call used a bytes payload",
  });
});

test("component commands need a grant", async () => {
  assert.deepEqual(await s.invoke("plugin:fs|remove", { path: "/tmp/x" }), {
    err: "Command plugin:fs|remove not allowed by ACL",
  });
  assert.deepEqual(await s.invoke("plugin:app|version"), { ok: VERSION });
  assert.deepEqual(await s.invoke("plugin:window|is_decorated"), { ok: false });
});

test("event names are checked", async () => {
  assert.deepEqual(await s.invoke("plugin:event|emit", { event: "trelvik://bad name!", payload: null }), {
    err: "only alphanumeric, '-', '/', ':', '_' permitted for event names: trelvik://bad name!",
  });
});

test("malformed IPC messages are answered or refused, and the host keeps serving", async () => {
  const r = await s.executeAsync(`const done = arguments[0];
    const post = (m) => window.webkit.messageHandlers.ipc.postMessage(m).then((v) => ({ v }), (e) => ({ e: String(e) }));
    const settle = (p) => Promise.race([p, new Promise((res) => setTimeout(() => res("no answer"), 500))]);
    Promise.all([
      settle(post("just text")),
      settle(post({ cmd: "launched_hidden" })),   // no invoke key: reaches nothing
      settle(post({ cmd: "launched_hidden", key: "0000" })),
    ]).then(done);`);
  assert.match(JSON.stringify(r[0]), /invalid IPC message/);
  for (const answer of r.slice(1)) assert.ok(!JSON.stringify(answer).includes('"ok":false'), JSON.stringify(answer));
  const huge = "x".repeat(5 * 1024 * 1024);
  assert.deepEqual(await s.invoke("toast_visible", { visible: huge }), {
    err: `invalid args \`visible\` for command \`toast_visible\`: invalid type: string "${"x".repeat(64)}…", expected a boolean`,
  });
  assert.deepEqual(await s.invoke("no_such_command"), { err: "Command no_such_command not found" });
  assert.deepEqual(await s.invoke("launched_hidden"), { ok: false });
  await s.waitFor(async () => s.log.includes("without this start's invoke key"));
});

test("an event emitted by one window reaches the other windows", async () => {
  const other = await s.openListeningWindow("trelvik://data-changed");
  assert.equal(other.label, "widget");
  // The payload arrives exactly, also texts that are awkward inside a script.
  const payload = { n: 1.5, text: "ё \u2028 \u2029 😀 </script> \"'`${x}", list: [null, true, { deep: [] }] };
  assert.deepEqual(await s.invoke("plugin:event|emit", { event: "trelvik://data-changed", payload }), { ok: null });
  assert.deepEqual(await other.received(), [{ event: "trelvik://data-changed", payload }]);
});

// Long texts travel in pieces (the page's cut counts characters, the
// host's bytes) or, with the web extension, as one sealed file each way; a
// pair of surrogates sits on the page's first cut, and two-, three- and
// four-byte characters run across the host's cuts.
async function longTextsCross(session) {
  const r = await session.executeAsync(`const done = arguments[0];
    const ipc = window.__TRELVIK_IPC__;
    const text = "a".repeat(262143) + "😀" + "ж€😀x".repeat(60000) + "\u0000end";
    (async () => {
      const content = JSON.stringify({ text });
      const path = await ipc.invoke("write_backup", { date: "2026-12-15", content });
      const back = await ipc.invoke("read_backup", { name: path.split("/").pop() });
      const got = [];
      let arrived;
      const both = new Promise((res) => (arrived = res));
      const id = ipc.register((m) => { got.push(m.payload); if (got.length === 2) arrived(); });
      await ipc.invoke("plugin:event|listen", { event: "test://long", handler: id });
      // As an object's field (JSON both ways) and as the payload itself.
      await ipc.invoke("plugin:event|emit", { event: "test://long", payload: { text } });
      await ipc.invoke("plugin:event|emit", { event: "test://long", payload: text });
      await both;
      ipc.unregister(id);
      const short = await ipc.invoke("toast_visible", { visible: text }).catch((e) => String(e));
      done({ answer: back === content, event: got[0].text === text, bare: got[1] === text, length: back.length, short: short.slice(0, 60) });
    })().catch((e) => done({ error: String(e) }));`);
  assert.deepEqual(r, {
    answer: true,
    event: true,
    bare: true,
    length: JSON.stringify({ text: "a".repeat(262143) + "😀" + "ж€😀x".repeat(60000) + "\u0000end" }).length,
    short: "invalid args `visible` for command `toast_visible`: invalid ",
  });
}

// Long texts inside the arguments (beside the JSON over the extension): at
// the length from which they go so and one short of it, NULs, lone
// surrogates (JSON reads each as U+FFFD), many in one call, a "__proto__"
// key, and an emitted one that lies after another in its file, at an offset
// no page boundary. Each arrives as the JSON path would carry it.
async function longArgumentsCross(session) {
  const r = await session.executeAsync(`const done = arguments[0];
    const ipc = window.__TRELVIK_IPC__;
    const L = 65536;
    const cases = [
      ["at the length", { payload: "a".repeat(L) }],
      ["one short", { payload: "b".repeat(L - 1) }],
      ["NULs", { payload: "\\u0000".repeat(L) + "ж" }],
      ["lone surrogates", { payload: "x".repeat(L) + "\\ud800y\\udc00" + "😀" + "\\udbff" }],
      ["many in one call", { payload: Array.from({ length: 300 }, (_, i) => ({ i, t: String(i % 10).repeat(L + i) })) }],
      ["a __proto__ key", { payload: JSON.parse('{"__proto__": "' + "p".repeat(L) + '", "q": 1}') }],
      ["after another text", { first: "f".repeat(L + 1), payload: "ё".repeat(L) + "end" }],
    ];
    const asJsonCarries = (v) => JSON.parse(JSON.stringify(v, (k, x) => (typeof x === "string" ? x.toWellFormed() : x)));
    (async () => {
      let arrived;
      const id = ipc.register((m) => arrived(m.payload));
      await ipc.invoke("plugin:event|listen", { event: "test://beside", handler: id });
      const out = [];
      for (const [name, args] of cases) {
        const got = new Promise((res) => (arrived = res));
        await ipc.invoke("plugin:event|emit", { event: "test://beside", ...args });
        const back = await got;
        out.push([name, JSON.stringify(back) === JSON.stringify(asJsonCarries(args.payload))]);
      }
      ipc.unregister(id);
      // Placed inside a command's own arguments too, and answered whole.
      const content = "c".repeat(L) + "ж";
      const path = await ipc.invoke("write_backup", { date: "2026-12-16", content });
      out.push(["a command's argument", (await ipc.invoke("read_backup", { name: path.split("/").pop() })) === content]);
      done(out);
    })().catch((e) => done({ error: String(e) }));`);
  assert.deepEqual(Object.fromEntries(r), {
    "at the length": true,
    "one short": true,
    NULs: true,
    "lone surrogates": true,
    "many in one call": true,
    "a __proto__ key": true,
    "after another text": true,
    "a command's argument": true,
  });
}

test("long texts cross whole both ways, cut into pieces anywhere", async () => {
  assert.equal(await s.execute("return window.__TRELVIK_IPC__.longTexts"), "extension");
  await longTextsCross(s);
  await longArgumentsCross(s);
});

test("a long call over the web extension is checked as any other", async () => {
  const pad = "ж".repeat(70000);
  const cases = [
    [["restart\u0000", { pad }], { err: "Command restart\u0000 not found" }],
    [["plugin:fs|remove", { path: "/tmp/x", pad }], { err: "Command plugin:fs|remove not allowed by ACL" }],
    [
      ["toast_visible", { visible: "true", pad }],
      { err: 'invalid args `visible` for command `toast_visible`: invalid type: string "true", expected a boolean' },
    ],
    [["plugin:app|version", { pad }], { ok: VERSION }],
  ];
  for (const [[cmd, args], expected] of cases) assert.deepEqual(await s.invoke(cmd, args), expected, cmd);
  // A long bytes body and a long bytes answer.
  const r = await s.executeAsync(`const done = arguments[0];
    window.__TRELVIK_IPC__.invoke("read_backup", new Uint8Array(100000)).then((ok) => done({ ok }), (err) => done({ err }));`);
  assert.match(r.err, /IPC call used a bytes payload/);
});

test("only the main frame of a page at the program's own origin gets the web extension", async () => {
  const frame = await s.executeAsync(`const done = arguments[0];
    const f = document.createElement("iframe");
    f.src = "trelvik://localhost/frame.html";
    f.onload = () => done({ pipe: typeof f.contentWindow.__TRELVIK_IPC__PIPE__, ipc: typeof f.contentWindow.__TRELVIK_IPC__ });
    document.body.appendChild(f);`);
  assert.deepEqual(frame, { pipe: "undefined", ipc: "undefined" });
  // Nor does the page's own global keep it: the IPC script takes it away.
  assert.equal(await s.execute("return typeof window.__TRELVIK_IPC__PIPE__"), "undefined");
  // The values the IPC client is started with, the invoke key among them, stay inside its script.
  assert.equal(await s.execute("return typeof __ipcConfig"), "undefined");
  assert.equal(await s.execute("return window.__TRELVIK_IPC__.longTexts"), "extension");
  // The main frame never reaches another origin: see the navigation test below.
});

// The page checks for updates 15 s after its start: a run of the suites
// must never ask the configured update host for them.
test("under the harness an update check goes to this machine, not to the update host", async () => {
  const r = await s.invoke("plugin:updater|check");
  assert.ok(String(r.err).startsWith(`cannot download ${LOOPBACK_UPDATE_ENDPOINT}: `), r.err);
});

test("page script cannot take its view away from the embedded page", async () => {
  await s.execute("window.__stays = 'the same document'");
  for (const target of ["about:blank", "trelvik://elsewhere/index.html", "https://example.com/"]) {
    const from = s.log.length;
    await s.execute("location.href = arguments[0]", [target]);
    await s.waitFor(() => s.log.slice(from).includes(`refused navigation to ${target}`));
    assert.equal(await s.url(), "trelvik://localhost/index.html", target);
    assert.equal(await s.execute("return window.__stays"), "the same document", target);
  }
  assert.deepEqual(await s.invoke("plugin:app|version"), { ok: VERSION });
});

test("without the web extension (its folder or the folder's parent writable by others) long texts take the message path", async () => {
  // A copy of the program beside an unsafe extension folder, or in a folder
  // others may write to: refused, and every text goes by messages.
  for (const unsafe of ["webext", "parent"]) {
    const dir = mkdtempSync(join(tmpdir(), "trelvik-noext-"));
    copyFileSync(BINARY, join(dir, "trelvik"));
    chmodSync(join(dir, "trelvik"), 0o755);
    mkdirSync(join(dir, "webext"));
    copyFileSync(join(dirname(BINARY), "webext", "libtrelvik-pipe.so"), join(dir, "webext", "libtrelvik-pipe.so"));
    chmodSync(unsafe === "webext" ? join(dir, "webext") : dir, 0o777);
    const other = await Program.start({ binary: join(dir, "trelvik") });
    try {
      await other.ipcReady();
      assert.equal(await other.execute("return window.__TRELVIK_IPC__.longTexts"), "messages", unsafe);
      const named = unsafe === "webext" ? join(dir, "webext") : dir;
      assert.ok(
        other.log.includes(`web extension is not loaded (${named} is writable by others than its owner)`),
        other.log,
      );
      if (unsafe === "webext") {
        await longTextsCross(other);
        await longArgumentsCross(other);
      }
    } finally {
      await other.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  }
});

test("malformed calls are refused with their texts and the program goes on", async () => {
  // Built in the page: lone surrogates do not survive the driver's own JSON.
  const answers = await s.executeAsync(`const done = arguments[arguments.length - 1];
    const ipc = window.__TRELVIK_IPC__;
    let deep = true;
    for (let i = 0; i < 5000; i++) deep = [deep];
    const cases = [
      ["toast_visible", { visible: "a" + "а".repeat(40) }],
      ["toast_visible", { visible: "\\ud800\\ud800" }],
      ["set_tray_tooltip", { text: "\\udc00x\\ud800" }],
      ["toast_visible", { visible: deep }],
      ["toast_visible", { Visible: true }],
      ["plugin:window|set_size", { label: "я".repeat(100), width: 1, height: 1 }],
      ["plugin:window|set_size", { width: "я".repeat(100), height: 1 }],
      ["plugin:sql|select", { db: "\\ud800".repeat(50), query: "select 1", values: [] }],
      ["plugin:event|listen", { event: "a", handler: "\\ud800" }],
    ];
    const out = [];
    for (const [cmd, args] of cases) {
      try { out.push({ ok: await ipc.invoke(cmd, args) }); } catch (err) { out.push({ err }); }
    }
    out.push({ ok: await ipc.invoke("launched_hidden") });
    done(out);`);
  const cut = "a" + "а".repeat(31) + "…";
  assert.deepEqual(answers.slice(0, 2), [
    {
      err: `invalid args \`visible\` for command \`toast_visible\`: invalid type: string "${cut}", expected a boolean`,
    },
    {
      err: 'invalid args `visible` for command `toast_visible`: invalid type: string "\ufffd\ufffd", expected a boolean',
    },
  ]);
  // A text of lone surrogates is taken as replacement characters.
  assert.deepEqual(answers[2], { ok: null });
  assert.deepEqual(answers[3], { err: "invalid IPC message: the arguments are not JSON" });
  assert.deepEqual(answers[4], {
    err: "invalid args `visible` for command `toast_visible`: command toast_visible missing required key visible",
  });
  assert.deepEqual(answers[5], { err: `window not found: ${"я".repeat(100)}` });
  assert.match(
    answers[6].err,
    /^invalid args `width` for command `plugin:window\|set_size`: invalid type: string "я+…", expected i64$/,
  );
  for (const a of answers.slice(7, 9)) assert.equal(typeof a.err, "string", JSON.stringify(a));
  assert.ok(!answers.slice(0, 9).some((a) => JSON.stringify(a).match(/[\ud800-\udfff]/)), "no surrogate came back");
  assert.deepEqual(answers.at(-1), { ok: false }); // still running
});

test("a reloaded page gets only what its own listeners asked for, once", async () => {
  // The old document listens under a handler id well past the page's own ones.
  const old = await s.executeAsync(`const done = arguments[arguments.length - 1];
    const ipc = window.__TRELVIK_IPC__;
    for (let i = 0; i < 200; i++) ipc.register(() => {});
    const id = ipc.register(() => {});
    Promise.all(["reload-a", "reload-b"].map((event) => ipc.invoke("plugin:event|listen", { event, handler: id })))
      .then(() => done(id));`);
  await s.execute("location.reload()");
  await s.ipcReady();
  // The new document's handlers up to that same id all record what they get.
  const got = await s.executeAsync(
    `const done = arguments[arguments.length - 1];
    const ipc = window.__TRELVIK_IPC__;
    const got = [];
    let id = 0;
    while (id < arguments[0]) id = ipc.register((m) => got.push(m.event));
    (async () => {
      if (id !== arguments[0]) return done({ error: "ids went past " + arguments[0] + ": " + id });
      await ipc.invoke("plugin:event|listen", { event: "reload-b", handler: id });
      await ipc.invoke("plugin:event|listen", { event: "reload-end", handler: id });
      for (const event of ["reload-a", "reload-b", "reload-end"]) await ipc.invoke("plugin:event|emit", { event, payload: null });
      const end = Date.now() + 10000;
      while (!got.includes("reload-end") && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
      done(got);
    })();`,
    [old],
  );
  // Deliveries to one window keep their order: anything stale would have come first.
  assert.deepEqual(got, ["reload-b", "reload-end"]);
});
