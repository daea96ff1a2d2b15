// File dialogs and the file access they open up, on the real binary: a
// picked file becomes readable and writable, nothing else does; message
// dialogs; and the page's alert and confirm as native dialogs. Keys are
// typed into the GTK dialogs on a display of this test's own.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { lstatSync, mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { join } from "node:path";
import { Program, VERSION, freshEnv } from "../../../testkit/program.mjs";
import {
  isDialog,
  isViewable,
  ownDisplay,
  pickInChooser,
  send,
  sleep,
  transientFor,
  waitForDialog,
  waitUntil,
  windowRole,
  windowsNamed,
  windowsOf,
  CHOOSER_TYPING_CRITICAL,
} from "../../../testkit/x11.mjs";

let s, display, env, root, pid;
before(async () => {
  const fresh = freshEnv();
  root = fresh.root;
  display = await ownDisplay(fresh.env, { wm: false });
  env = display.env;
  s = await Program.start({ env, ready: "ipc", allowWarnings: [CHOOSER_TYPING_CRITICAL] });
  [pid] = s.pids();
});
after(async () => {
  await s?.stop();
  display?.stop();
});

// Starts a call without waiting for it; `settled()` answers {ok}|{err} or null while pending.
async function begin(cmd, args) {
  const id = await s.execute(
    `const id = "c" + Math.random();
    (window.__calls ??= {})[id] = null;
    window.__TRELVIK_IPC__.invoke(arguments[0], arguments[1]).then((ok) => (window.__calls[id] = { ok }), (err) => (window.__calls[id] = { err }));
    return id;`,
    [cmd, args],
  );
  return { settled: () => s.execute("return window.__calls[arguments[0]]", [id]) };
}

const answer = (call) => waitUntil(() => call.settled(), 10000, "the answer");

test("a file picked in the open dialog can be read, its neighbours cannot", async () => {
  const dir = join(root, "My files"); // typed by xdotool, which drops letters it must remap
  mkdirSync(dir, { recursive: true });
  const picked = join(dir, "backup one.json");
  // A byte-order mark, which is dropped, and a NUL, which is the text's own.
  writeFileSync(picked, '\ufeff{"schedules": ["ё"]}\u0000');
  writeFileSync(join(dir, "other.json"), "{}");
  const call = await begin("plugin:dialog|open", {
    options: {
      title: "Pick a backup",
      multiple: false,
      directory: false,
      filters: [{ name: "JSON", extensions: ["json"] }],
    },
  });
  const chooser = await waitForDialog("Pick a backup", env, pid);
  // By role: the day's plan may be showing in the toast window, named the same.
  const main = windowsNamed("Trelvik", env, pid).find((id) => windowRole(id, env) === "main");
  assert.equal(transientFor(chooser, env), main, "the chooser belongs to the calling window");
  await pickInChooser("Pick a backup", picked, env, pid);
  assert.deepEqual(await answer(call), { ok: picked });
  assert.deepEqual(await s.invoke("plugin:fs|read_text_file", { path: picked }), { ok: '{"schedules": ["ё"]}\u0000' });
  // The bytes arrive as an ArrayBuffer.
  const bytes = await s.executeAsync(
    `const done = arguments[arguments.length - 1];
    window.__TRELVIK_IPC__.invoke("plugin:fs|read_file", { path: arguments[0] })
      .then((b) => done(b instanceof ArrayBuffer ? [...new Uint8Array(b)] : { notBuffer: b }), (err) => done({ err }));`,
    [picked],
  );
  assert.deepEqual(bytes, [...readFileSync(picked)]);
  // Long ones come over the web extension: the same bytes, in a buffer the
  // page may write into, and the same text.
  const long = "ё".repeat(50000) + "😀\u0000end";
  writeFileSync(picked, long);
  const both = await s.executeAsync(
    `const done = arguments[arguments.length - 1];
    const ipc = window.__TRELVIK_IPC__;
    (async () => {
      const b = await ipc.invoke("plugin:fs|read_file", { path: arguments[0] });
      const t = await ipc.invoke("plugin:fs|read_text_file", { path: arguments[0] });
      const decoded = new TextDecoder().decode(b);
      new Uint8Array(b)[0] = 0;
      let at = 0;
      while (at < decoded.length && decoded[at] === arguments[1][at]) at++;
      done({ buffer: b instanceof ArrayBuffer, size: b.byteLength, bytesDifferAt: at === decoded.length && at === arguments[1].length ? null : at,
        text: t === arguments[1], path: ipc.longTexts });
    })().catch((e) => done({ err: String(e) }));`,
    [picked, long],
  );
  assert.deepEqual(both, {
    buffer: true,
    size: Buffer.byteLength(long),
    bytesDifferAt: null,
    text: true,
    path: "extension",
  });
  for (const path of [join(dir, "other.json"), join(dir, "..", "My files", "other.json")]) {
    assert.deepEqual(await s.invoke("plugin:fs|read_text_file", { path }), {
      err: `forbidden path: ${path} (it was not picked in a file dialog)`,
    });
  }
});

test("a cancelled dialog answers null and opens nothing up", async () => {
  const file = join(root, "never.json");
  writeFileSync(file, "{}");
  const call = await begin("plugin:dialog|open", { options: { title: "Cancel me", defaultPath: file } });
  const id = await waitForDialog("Cancel me", env, pid);
  await send(id, ["Escape"], env);
  assert.deepEqual(await answer(call), { ok: null });
  assert.match((await s.invoke("plugin:fs|read_file", { path: file })).err, /^forbidden path: /);
});

test("a path chosen in the save dialog is written as the page sends it", async () => {
  const target = join(root, "export", "schedule 100%.ics");
  mkdirSync(join(root, "export"), { recursive: true });
  const call = await begin("plugin:dialog|save", {
    options: {
      title: "Save the export",
      defaultPath: "trelvik.ics",
      filters: [{ name: "iCalendar", extensions: ["ics"] }],
    },
  });
  await pickInChooser("Save the export", target, env, pid, { save: true });
  assert.deepEqual(await answer(call), { ok: target });
  // The page's form: the text's bytes as the body, the path percent-encoded in a header.
  const text = "BEGIN:VCALENDAR\r\nSUMMARY:Лекция\r\nEND:VCALENDAR\r\n";
  const written = await s.executeAsync(
    `const done = arguments[arguments.length - 1];
    window.__TRELVIK_IPC__.invoke("plugin:fs|write_text_file", new TextEncoder().encode(arguments[1]), { headers: { path: encodeURIComponent(arguments[0]) } })
      .then((ok) => done({ ok }), (err) => done({ err }));`,
    [target, text],
  );
  assert.deepEqual(written, { ok: null });
  assert.equal(readFileSync(target, "utf8"), text);
  assert.deepEqual(await s.invoke("plugin:fs|write_text_file", { data: "second", path: target }), { ok: null });
  assert.equal(readFileSync(target, "utf8"), "second");
});

// A link inside a picked folder may point anywhere, the home folder too:
// only what a path resolves to counts, and a write never goes through a link.
test("a folder picked with its contents opens what lies inside it, and nothing its links lead out to", async () => {
  const docs = join(root, "Docs");
  const home = join(root, "home");
  mkdirSync(join(docs, "sub"), { recursive: true });
  mkdirSync(home, { recursive: true });
  writeFileSync(join(docs, "sub", "notes.txt"), "inside");
  writeFileSync(join(home, ".profile"), "original");
  writeFileSync(join(home, "secret.txt"), "secret");
  symlinkSync(home, join(docs, "home-link"));
  symlinkSync(join(home, ".profile"), join(docs, "profile-link"));
  symlinkSync(join(docs, "sub"), join(docs, "inner-link"));
  symlinkSync(join(docs, "sub", "notes.txt"), join(docs, "notes-link"));
  const call = await begin("plugin:dialog|open", {
    options: { title: "Pick a folder", directory: true, recursive: true, defaultPath: docs },
  });
  await pickInChooser("Pick a folder", docs, env, pid, { folder: true });
  assert.deepEqual(await answer(call), { ok: docs });

  const read = (path) => s.invoke("plugin:fs|read_text_file", { path });
  const write = (path, data) => s.invoke("plugin:fs|write_text_file", { path, data });
  const forbidden = (path) => ({ err: `forbidden path: ${path} (it was not picked in a file dialog)` });
  for (const path of [
    join(docs, "sub", "notes.txt"),
    join(docs, "inner-link", "notes.txt"),
    join(docs, "notes-link"),
  ]) {
    assert.deepEqual(await read(path), { ok: "inside" }, path);
  }
  assert.deepEqual(await write(join(docs, "inner-link", "new.txt"), "new"), { ok: null });
  assert.equal(readFileSync(join(docs, "sub", "new.txt"), "utf8"), "new");

  for (const path of [
    join(docs, "home-link", "secret.txt"),
    join(docs, "home-link", ".profile"),
    join(docs, "profile-link"),
    join(docs, "inner-link", "..", "..", "home", "secret.txt"),
  ]) {
    assert.deepEqual(await read(path), forbidden(path), path);
  }
  const throughLink = join(docs, "home-link", ".profile");
  assert.deepEqual(await write(throughLink, "evil"), forbidden(throughLink));
  for (const path of [join(docs, "profile-link"), join(docs, "notes-link")]) {
    assert.deepEqual(await write(path, "evil"), {
      err: `failed to write ${path}: it is a symbolic link, and a write does not follow links`,
    });
  }
  assert.equal(readFileSync(join(home, ".profile"), "utf8"), "original");
  assert.equal(readFileSync(join(docs, "sub", "notes.txt"), "utf8"), "inside");
  assert.ok(lstatSync(join(docs, "notes-link")).isSymbolicLink());
  assert.deepEqual(await s.invoke("plugin:app|version"), { ok: VERSION });
});

// Swaps two names at once, over and over, until it is ended.
const SWAP = `
import ctypes, sys
libc = ctypes.CDLL(None, use_errno=True)
a, b = (p.encode() for p in sys.argv[1:3])
while True:
    libc.renameat2(-100, a, -100, b, 2)  # AT_FDCWD, RENAME_EXCHANGE
`;

// A folder below the picked one swapped for a link to a folder outside, over
// and over, while the page's calls run: a call checked while it was the
// folder must not be opened through the link.
test("a folder swapped for a link while the page reads and writes never leads outside", async () => {
  const picked = join(root, "Swapped");
  const outside = join(root, "outside");
  mkdirSync(join(picked, "sub"), { recursive: true });
  mkdirSync(outside, { recursive: true });
  writeFileSync(join(picked, "sub", "file.txt"), "inside");
  writeFileSync(join(outside, "file.txt"), "outside");
  symlinkSync(outside, join(picked, "swap"));
  const call = await begin("plugin:dialog|open", {
    options: { title: "Pick the swapped folder", directory: true, recursive: true, defaultPath: picked },
  });
  await pickInChooser("Pick the swapped folder", picked, env, pid, { folder: true });
  assert.deepEqual(await answer(call), { ok: picked });

  const swapper = spawn("/usr/bin/python3", ["-c", SWAP, join(picked, "sub"), join(picked, "swap")], {
    stdio: "ignore",
  });
  let tally;
  try {
    tally = await s.executeAsync(
      `const done = arguments[arguments.length - 1];
      const ipc = window.__TRELVIK_IPC__;
      const sub = arguments[0];
      (async () => {
        const t = { inside: 0, outside: 0, failed: 0, writes: 0 };
        for (let round = 0; round < 60; round++) {
          const calls = [];
          for (let i = 0; i < 32; i++) {
            calls.push(ipc.invoke("plugin:fs|read_text_file", { path: sub + "/file.txt" }).then(
              (v) => { t[v === "inside" ? "inside" : v === "outside" ? "outside" : "failed"]++; },
              () => { t.failed++; }));
            calls.push(ipc.invoke("plugin:fs|write_text_file", { path: sub + "/w" + t.writes++ + ".txt", data: "w" }).then(
              () => {}, () => { t.failed++; }));
          }
          await Promise.all(calls);
        }
        done(t);
      })().catch((e) => done({ err: String(e) }));`,
      [join(picked, "sub")],
    );
  } finally {
    swapper.kill();
    await once(swapper, "exit");
  }
  assert.equal(tally.outside, 0, JSON.stringify(tally));
  assert.deepEqual(
    readdirSync(outside).filter((n) => n !== "file.txt"),
    [],
    "no write landed outside",
  );
  assert.ok(tally.inside > 0 && tally.failed > 0, JSON.stringify(tally));
  assert.ok((await s.invoke("plugin:app|version")).ok, "the host still answers");
});

// The dialog asked whether to replace what the name shows: the file a link
// there leads to is the one written, and the link stays.
test("a link chosen in the save dialog is written where it leads", async () => {
  const real = join(root, "elsewhere", "real.ics");
  const link = join(root, "export", "linked.ics");
  mkdirSync(join(real, ".."), { recursive: true });
  mkdirSync(join(link, ".."), { recursive: true });
  writeFileSync(real, "old");
  symlinkSync(real, link);
  const call = await begin("plugin:dialog|save", { options: { title: "Save over a link", defaultPath: "x.ics" } });
  const chooser = await waitForDialog("Save over a link", env, pid);
  await send(chooser, ["ctrl+a", { type: link }, "Return"], env);
  const question = await waitUntil(
    () => windowsOf(pid, env).find((id) => id !== chooser && isDialog(id, env) && isViewable(id, env)),
    10000,
    "the question whether to replace the file",
  );
  await send(question, ["Return"], env);
  assert.deepEqual(await answer(call), { ok: real });
  assert.deepEqual(await s.invoke("plugin:fs|write_text_file", { data: "saved", path: real }), { ok: null });
  assert.equal(readFileSync(real, "utf8"), "saved");
  assert.ok(lstatSync(link).isSymbolicLink());
});

test("bad dialog options are refused before any dialog opens", async () => {
  const cases = [
    [
      { options: { filters: [{ name: "JSON", extensions: [] }] } },
      'invalid args `options` for command `plugin:dialog|open`: filter 0 "JSON" has no extensions: it would match no file',
    ],
    [
      { options: { filters: "json" } },
      'invalid args `options` for command `plugin:dialog|open`: `filters`: invalid type: string "json", expected a sequence of {name, extensions}',
    ],
    [
      { options: { multiple: "no" } },
      'invalid args `options` for command `plugin:dialog|open`: `multiple`: invalid type: string "no", expected a boolean',
    ],
  ];
  for (const [args, err] of cases) assert.deepEqual(await s.invoke("plugin:dialog|open", args), { err });
  assert.deepEqual(await s.invoke("plugin:dialog|message", { title: "x" }), {
    err: "invalid args `message` for command `plugin:dialog|message`: command plugin:dialog|message missing required key message",
  });
  await sleep(300);
  assert.deepEqual(
    windowsOf(pid, env).filter((id) => isDialog(id, env) && isViewable(id, env)),
    [],
  );
  assert.deepEqual(
    await s.invoke("plugin:fs|write_text_file", {
      data: "x",
      path: join(root, "data", "ru.qorv.trelvik", "trelvik.db"),
    }),
    {
      err: `forbidden path: ${join(root, "data", "ru.qorv.trelvik", "trelvik.db")} (it was not picked in a file dialog)`,
    },
  );
});

test("texts longer than a dialog can show are refused at once, and the host answers after", async (t) => {
  const calls = [
    ["plugin:dialog|save", "{ options: { title: 'x'.repeat(16 << 20) } }", "options", "`title`", 256],
    ["plugin:dialog|open", "{ options: { acceptLabel: 'ж'.repeat(65) } }", "options", "`acceptLabel`", 64],
    ["plugin:dialog|message", "{ message: 'x', title: 'x'.repeat(16 << 20) }", "title", "`title`", 256],
    ["plugin:dialog|message", "{ message: 'строка '.repeat(600 << 10) }", "message", "`message`", 4096],
  ];
  for (const [cmd, args, key, field, most] of calls) {
    const started = Date.now();
    const answer = await s.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__TRELVIK_IPC__.invoke(arguments[0], ${args}).then((ok) => done({ ok }), (err) => done({ err }));`,
      [cmd],
    );
    t.diagnostic(`${cmd} ${field}: answered in ${Date.now() - started} ms`);
    assert.deepEqual(answer, {
      err: `invalid args \`${key}\` for command \`${cmd}\`: ${field} is longer than ${most} characters, more than a dialog can show`,
    });
    assert.ok((await s.invoke("plugin:app|version")).ok, `the host answers after ${cmd}`);
  }
  assert.deepEqual(
    windowsOf(pid, env).filter((id) => isDialog(id, env) && isViewable(id, env)),
    [],
  );
});

test("a message dialog answers once it is closed", async () => {
  const call = await begin("plugin:dialog|message", {
    message: "Резервная копия сохранена",
    title: "Backup done",
    kind: "info",
  });
  const id = await waitForDialog("Backup done", env, pid);
  assert.equal(await call.settled(), null, "pending while shown");
  await send(id, ["Return"], env);
  assert.deepEqual(await answer(call), { ok: true });
});

// The page's value once it is no longer "pending"; the driver refuses to run
// scripts while the page waits for a script dialog.
async function pageValue(name) {
  return (
    await waitUntil(
      async () => {
        try {
          const v = await s.execute(`return window[arguments[0]]`, [name]);
          return v === "pending" ? null : { v };
        } catch {
          return null;
        }
      },
      10000,
      name,
    )
  ).v;
}

test("confirm is a native OK/Cancel dialog that answers true only for OK", async () => {
  for (const [key, expected] of [
    ["Return", true],
    ["Escape", false],
  ]) {
    await s.execute(`window.__confirm = "pending";
      setTimeout(() => { window.__confirm = window.confirm("Удалить расписание?"); }, 0); return null`);
    const id = await waitForDialog("Trelvik", env, pid);
    await send(id, [key], env);
    assert.equal(await pageValue("__confirm"), expected, key);
  }
});

test("alert is a native message dialog the page waits on", async () => {
  await s.execute(`window.__alert = "pending";
    setTimeout(() => { const t = Date.now(); alert("Импорт завершён"); window.__alert = Date.now() - t; }, 0); return null`);
  const id = await waitForDialog("Trelvik", env, pid);
  await sleep(500);
  await send(id, ["Return"], env);
  assert.ok((await pageValue("__alert")) >= 500, "alert returned only after the dialog was closed");
});

// The import screen in a language, whatever the system's; the page takes it at its next load.
async function importScreenIn(lang, p = s) {
  await p.navigate("trelvik://localhost/index.html?view=import");
  await p.dataReady();
  await p.executeAsync(
    `const done = arguments[1];
    localStorage.setItem("trelvik.lang", arguments[0]);
    window.__TRELVIK_DATA__.getState().updateSettings({ language: arguments[0] }).then(done, done);`,
    [lang],
  );
  await p.navigate("trelvik://localhost/index.html?view=import");
  await p.dataReady();
}

const click = (selector, text, p = s) =>
  p
    .waitFor(() =>
      p.execute(
        `const b = [...document.querySelectorAll(arguments[0])].find((x) => x.textContent.includes(arguments[1]));
        // A tab is chosen as its button goes down.
        b?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
        b?.click();
        return b !== undefined;`,
        [selector, text],
      ),
    )
    .catch(async (e) => {
      const shown = await p.execute("return document.body.innerText.slice(0, 300)");
      throw new Error(`${e.message}: no ${text} in ${JSON.stringify(shown)}`);
    });

test("an export's save dialog is titled in the program's language", async () => {
  await importScreenIn("ru");
  await click("[role=tab]", "Экспорт и бэкап");
  await click("button", "Календарь .ics");
  const id = await waitForDialog("Сохранить файл", env, pid);
  await send(id, ["Escape"], env);
  await waitUntil(() => !isViewable(id, env), 10000, "the dialog to close");
});

test("both file dialogs speak the program's language and open in the home folder, then in the last one used", async () => {
  // A program of its own: the other tests' picks are this one's last folder.
  const mine = freshEnv({ display });
  const p = await Program.start({ env: mine.env, ready: "ipc" });
  try {
    const [myPid] = p.pids();
    await importScreenIn("en", p);
    const home = mine.env.HOME;
    const exports = join(home, "Exports");
    mkdirSync(exports, { recursive: true });
    const icsIn = (dir) => readdirSync(dir).filter((f) => f.endsWith(".ics"));

    // The proposed name alone, taken as it is: written where the dialog opened.
    await click("[role=tab]", "Export & backup", p);
    await click("button", "Calendar .ics", p);
    await send(await waitForDialog("Save file", env, myPid), ["Return"], env);
    await waitUntil(() => icsIn(home).length === 1, 10000, `the export in ${home}`);

    // Saved elsewhere by a typed path, that folder is the next dialog's.
    await click("button", "Calendar .ics", p);
    await pickInChooser("Save file", join(exports, "week.ics"), env, myPid, { save: true });
    await waitUntil(() => icsIn(exports).length === 1, 10000, "the export in Exports");

    // The open dialog takes a bare name from the folder it opened in (it stays open on a name it cannot find).
    await click("[role=tab]", "From a file", p);
    await click("button", "iCalendar file", p);
    await pickInChooser("Open file", "week.ics", env, myPid);
  } finally {
    await p.stop();
  }
});
