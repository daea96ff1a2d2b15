// Reminders on the real binary: the own toast window (shown without taking
// the focus, "done" stored in trelvik.db) and the desktop notification with
// buttons through a notification server on the session bus, or without
// buttons where the server has none.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { join } from "node:path";
import { Program, appPids, freshEnv } from "../../../testkit/program.mjs";
import { isViewable, ownDisplay, waitUntil, windowRole, windowsNamed, windowsOf } from "../../../testkit/x11.mjs";
import { startMock } from "./dbus_mock.mjs";

let display;
before(async () => {
  // A window manager, which gives new windows the focus unless told not to.
  display = await ownDisplay(process.env);
});
after(() => display?.stop());

/** A schedule and an event starting in five minutes (inside the default lead of ten), in the given style. */
function addReminder(s, title, settings) {
  return s.executeAsync(
    `const done = arguments[arguments.length - 1];
     const [title, settings] = [arguments[0], arguments[1]];
     (async () => {
       const d = window.__TRELVIK_DATA__.getState();
       await d.updateSettings(settings);
       const schedule = await d.addSchedule({ name: "E2E", icon: "📚" });
       const pad = (n) => String(n).padStart(2, "0");
       const text = (t) => t.getFullYear() + "-" + pad(t.getMonth() + 1) + "-" + pad(t.getDate()) + "T" + pad(t.getHours()) + ":" + pad(t.getMinutes());
       const start = new Date(Date.now() + 5 * 60000);
       const end = new Date(start.getTime() + 3600000);
       const event = await d.saveEvent({
         scheduleId: schedule.id, title, start: text(start), end: text(end), allDay: false, recurrence: { kind: "none" },
         location: "Ауд. 5", note: "", url: "", tags: [], exceptions: [], done: [], summaries: {}, remindMin: null, sourceKey: null,
       });
       return { id: event.id, date: text(start).slice(0, 10) };
     })().then(done, (e) => done({ error: String(e) }));`,
    [title, settings],
  );
}

function dbDone(env, eventId) {
  const db = join(env.XDG_DATA_HOME, "ru.qorv.trelvik", "trelvik.db");
  const script =
    "import sqlite3,sys; c=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro', uri=True); r=c.execute('select done from events where id=?', (sys.argv[2],)).fetchone(); print(r[0] if r else '')";
  return execFileSync("/usr/bin/python3", ["-c", script, db, eventId], { encoding: "utf8" }).trim();
}

const toastWindow = (env) => {
  const [pid] = appPids(env.HOME);
  return pid ? windowsOf(pid, env).find((id) => windowRole(id, env) === "toast") : undefined;
};

const activeWindow = (env) => execFileSync("xdotool", ["getactivewindow"], { env, encoding: "utf8" }).trim();

test("a due reminder comes in the toast window without taking the focus, and its done is stored", async () => {
  const { env } = freshEnv({ display });
  const other = spawn("xmessage", ["-name", "in-use", "-title", "in-use", "a window in use"], { env, stdio: "ignore" });
  let s;
  try {
    const [otherId] = await waitUntil(
      () => windowsNamed("in-use", env).length && windowsNamed("in-use", env),
      10000,
      "the other window",
    );
    s = await Program.start({ env, ready: "data" });
    // The data can be ready before the window is shown and focused; the other
    // window must get the focus after that, or the main window takes it back.
    await s.waitUntilShown();
    await waitUntil(
      () => {
        const [pid] = appPids(env.HOME);
        return pid && windowsOf(pid, env).includes(activeWindow(env));
      },
      10000,
      "the main window in front",
    );
    const reminder = await addReminder(s, "Лекция e2e", { notifyStyle: "trelvik", toastSeconds: 0 });
    assert.ok(reminder.id, JSON.stringify(reminder));
    execFileSync("xdotool", ["windowactivate", "--sync", otherId], { env });
    // The next scan, at most 15 s away, reminds it.
    const toastId = await waitUntil(
      () => {
        const id = toastWindow(env);
        return id && isViewable(id, env) && id;
      },
      30000,
      "the toast window",
    );
    await s.execute("return 1");
    assert.equal(activeWindow(env), otherId);
    const props = execFileSync("xprop", ["-id", toastId], { env, encoding: "utf8" });
    assert.match(props, /_NET_WM_STATE_ABOVE/);
    assert.match(props, /_NET_WM_STATE_SKIP_TASKBAR/);

    // The toast window's page, as a browsing context of its own.
    const main = await s.cmd("GET", "/window");
    await s.handleOfPage("#toast");
    // Its own toast: the morning digest may be in the list above it.
    const OWN = "[...document.querySelectorAll('[data-toast]')].find((t) => t.textContent.includes('Лекция e2e'))";
    // With the digest shown the window was up before the reminder: its scan is at most 15 s away.
    const texts = await s.waitFor(() => s.execute(`const t = ${OWN}; return t ? t.textContent : null`), {
      timeout: 30000,
    });
    assert.equal(activeWindow(env), otherId);
    assert.match(texts, /Через [45] мин, в \d\d:\d\d/);
    // A real click: the window takes the click but not the focus.
    const box = await s.execute(
      `const b = [...${OWN}.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Пройдено');
       const r = b.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    );
    execFileSync("xdotool", ["mousemove", "--window", toastId, String(box.x), String(box.y), "click", "1"], { env });
    await s.waitFor(() => s.execute("return document.body.textContent.includes('Отмечено пройденным')"));
    await s.switchTo(main.handle ?? main);
    await waitUntil(() => dbDone(env, reminder.id) === JSON.stringify([reminder.date]), 10000, "the stored mark");
    assert.equal(activeWindow(env), otherId);
  } finally {
    await s?.stop();
    other.kill();
  }
});

/** The Notify calls of the server for the given title. */
async function notifications(server, title) {
  return (await server.calls()).filter((c) => c.method === "Notify" && c.args[3] === title);
}

test("with the style system a reminder reaches the server with two buttons, and done there is stored", async () => {
  const env = freshEnv().env;
  const server = await startMock({
    template: "notification_daemon",
    parameters: { capabilities: "body actions" },
    env,
  });
  let s;
  try {
    s = await Program.start({ env, ready: "data" });
    const reminder = await addReminder(s, "Семинар e2e", { notifyStyle: "system" });
    const [call] = await waitUntil(
      async () => {
        const found = await notifications(server, "Семинар e2e");
        return found.length > 0 && found;
      },
      30000,
      "the notification",
    );
    const [, , , , body, actions] = call.args;
    assert.match(body, /^Через [45] мин, в \d\d:\d\d · Ауд\. 5$/);
    assert.deepEqual(actions, ["done", "Пройдено", "snooze", "Через 5 минут", "default", ""]);
    // The server numbers its notifications from 1 in the order they came.
    const id =
      (await server.calls()).filter((c) => c.method === "Notify").findIndex((c) => c.args[3] === "Семинар e2e") + 1;
    await server.emit("org.freedesktop.Notifications", "ActionInvoked", "us", [id, "done"]);
    await waitUntil(() => dbDone(env, reminder.id) === JSON.stringify([reminder.date]), 10000, "the stored mark");
    assert.equal(
      await s.waitFor(() => s.execute("return document.body.textContent.includes('Отмечено пройденным')")),
      true,
    );
    // A click on the notification itself brings the main window back from the tray.
    assert.deepEqual(await s.invoke("plugin:window|hide", { label: "main" }), { ok: null });
    await server.emit("org.freedesktop.Notifications", "ActionInvoked", "us", [id, "default"]);
    await s.waitFor(async () => (await s.invoke("plugin:window|is_visible", { label: "main" })).ok === true);
  } finally {
    await s?.stop();
    await server.stop();
  }
});

test("a server without buttons gets a plain notification instead", async () => {
  const env = freshEnv().env;
  const server = await startMock({ template: "notification_daemon", parameters: { capabilities: "body" }, env });
  let s;
  try {
    s = await Program.start({ env, ready: "data" });
    await addReminder(s, "Зачёт e2e", { notifyStyle: "system" });
    const [call] = await waitUntil(
      async () => {
        const found = await notifications(server, "Зачёт e2e");
        return found.length > 0 && found;
      },
      30000,
      "the notification",
    );
    assert.deepEqual(call.args[5], []);
    assert.match(call.args[4], /^Через [45] мин, в \d\d:\d\d · Ауд\. 5$/);
    assert.equal((await notifications(server, "Зачёт e2e")).length, 1);
  } finally {
    await s?.stop();
    await server.stop();
  }
});

test("hidden in the tray, a reminder still comes and a focus session still ends at its event's end", async () => {
  const env = freshEnv().env;
  const server = await startMock({ template: "notification_daemon", parameters: { capabilities: "body" }, env });
  let s;
  try {
    s = await Program.start({ env, args: ["--hidden"], ready: "data" });
    assert.deepEqual(await s.invoke("plugin:window|is_visible", { label: "main" }), { ok: false });
    await addReminder(s, "Коллоквиум e2e", { notifyStyle: "system" });
    // A session on an occurrence that ends in three seconds: the focus tick ends it and says so.
    await s.execute(`const focus = window.__TRELVIK_FOCUS__;
      window.__ended = null;
      focus.subscribe((st) => { if (st.focus === null && window.__ended === null) window.__ended = { hidden: document.visibilityState === "hidden" }; });
      focus.getState().start({ key: "e2e-focus", event: { title: "Фокус e2e" }, end: new Date(Date.now() + 3000) });
      return null`);
    await waitUntil(async () => (await notifications(server, "Коллоквиум e2e")).length > 0, 30000, "the reminder");
    const [done] = await waitUntil(
      async () => {
        const found = await notifications(server, "Занятие закончилось");
        return found.length > 0 && found;
      },
      30000,
      "the focus session's end",
    );
    assert.match(done.args[4], /Фокус e2e/);
    assert.deepEqual(await s.execute("return window.__ended"), { hidden: true });
  } finally {
    await s?.stop();
    await server.stop();
  }
});
