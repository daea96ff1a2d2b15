// File dialogs and the file access they open up, on the real binary: a
// picked file becomes readable and writable, nothing else does; message
// dialogs; and the page's alert and confirm as native dialogs. Keys are
// typed into the GTK dialogs on a display of this test's own.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { lstatSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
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
} from "../../../testkit/x11.mjs";

let s, display, env, root, pid;
before(async () => {
  const fresh = freshEnv();
  root = fresh.root;
  display = await ownDisplay(fresh.env, { wm: false });
  env = display.env;
  s = await Program.start({ env, ready: "ipc" });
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

test("an export's save dialog is titled in the program's language", async () => {
  // Russian whatever the system's language; the page takes it at its next load.
  await s.navigate("trelvik://localhost/index.html?view=import");
  await s.dataReady();
  await s.executeAsync(`const done = arguments[0];
    localStorage.setItem("trelvik.lang", "ru");
    window.__TRELVIK_DATA__.getState().updateSettings({ language: "ru" }).then(done, done);`);
  await s.navigate("trelvik://localhost/index.html?view=import");
  await s.dataReady();
  const click = (selector, text) =>
    s
      .waitFor(() =>
        s.execute(
          `const b = [...document.querySelectorAll(arguments[0])].find((x) => x.textContent.includes(arguments[1]));
        // A tab is chosen as its button goes down.
        b?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
        b?.click();
        return b !== undefined;`,
          [selector, text],
        ),
      )
      .catch(async (e) => {
        const shown = await s.execute("return document.body.innerText.slice(0, 300)");
        throw new Error(`${e.message}: no ${text} in ${JSON.stringify(shown)}`);
      });
  await click("[role=tab]", "Экспорт и бэкап");
  await click("button", "Календарь .ics");
  const id = await waitForDialog("Сохранить файл", env, pid);
  await send(id, ["Escape"], env);
  await waitUntil(() => !isViewable(id, env), 10000, "the dialog to close");
});
