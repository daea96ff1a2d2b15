// Desktop notifications from the page of the real binary, with a mock
// notification server on the session bus.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { Program } from "../../../testkit/program.mjs";
import { startMock } from "./dbus_mock.mjs";

let s;
before(async () => {
  s = await Program.start({ ready: "ipc" });
});
after(async () => s && (await s.stop()));

const n = (cmd, args) => s.invoke(`plugin:notification|${cmd}`, args ?? {});

async function withServer(options, body) {
  const server = await startMock({ template: "notification_daemon", ...options });
  try {
    await body(server);
  } finally {
    await server.stop();
  }
}

test("permission is granted while a notification server answers, and denied without one", async () => {
  const queries = async () => ({
    granted: await n("is_permission_granted"),
    state: await n("permission_state"),
    request: await n("request_permission"),
    check: await n("check_permissions"),
  });
  assert.deepEqual(await queries(), {
    granted: { ok: false },
    state: { ok: "denied" },
    request: { ok: "denied" },
    check: { ok: "denied" },
  });
  await withServer({}, async () => {
    assert.deepEqual(await queries(), {
      granted: { ok: true },
      state: { ok: "granted" },
      request: { ok: "granted" },
      check: { ok: "granted" },
    });
  });
  assert.deepEqual(await n("is_permission_granted"), { ok: false });
});

test("a notification reaches the server with its body escaped only for a server that reads markup", async () => {
  const body = "Лекция <b>через 10 мин</b> & «Байкал»";
  for (const [parameters, expectedBody] of [
    [undefined, "Лекция &lt;b&gt;через 10 мин&lt;/b&gt; &amp; «Байкал»"], // the mock reads markup by default
    [{ capabilities: "body actions" }, body],
  ]) {
    await withServer({ parameters }, async (server) => {
      assert.deepEqual(await n("notify", { title: "Trelvik <дайджест>", body }), { ok: null });
      const notify = (await server.calls()).filter((c) => c.method === "Notify");
      assert.equal(notify.length, 1);
      const [app, replaces, icon, summary, text, actions, hints, timeout] = notify[0].args;
      assert.deepEqual(
        { app, replaces, icon, summary, text, actions, hints, timeout },
        {
          app: "Trelvik",
          replaces: 0,
          icon: "",
          summary: "Trelvik <дайджест>",
          text: expectedBody,
          actions: [],
          hints: { "desktop-entry": "ru.qorv.trelvik" },
          timeout: -1,
        },
      );
    });
  }
});

// An address would have the notification server fetch it, and a file
// outside the program's own data would show what the page should not see.
test("an icon is a theme name or a file of the data folder; nothing else reaches the server", async () => {
  const data = join(s.env.XDG_DATA_HOME, "ru.qorv.trelvik");
  mkdirSync(join(data, "icons"), { recursive: true });
  const own = join(data, "icons", "a b.png");
  writeFileSync(own, "png");
  symlinkSync("/etc/hostname", join(data, "icons", "out.png"));
  await withServer({}, async (server) => {
    for (const icon of ["dialog-information", own]) {
      assert.deepEqual(await n("notify", { title: "t", icon }), { ok: null }, icon);
    }
    const refused = [
      "http://127.0.0.1:9/icon.png",
      "file:///etc/hostname",
      "/usr/share/icons/hicolor/index.theme",
      join(data, "..", "elsewhere.png"),
      join(data, "icons", "out.png"),
      join(data, "icons", "missing.png"),
      "../icon.png",
      "icons/a b.png",
    ];
    for (const icon of refused) {
      assert.deepEqual(
        await n("notify", { title: "t", icon }),
        {
          err: `invalid icon \`${icon}\`: an icon is a name of the icon theme or a file inside the data folder ${data}`,
        },
        icon,
      );
    }
    const calls = (await server.calls()).filter((c) => c.method === "Notify");
    assert.deepEqual(
      calls.map((c) => c.args[2]),
      ["dialog-information", pathToFileURL(own).href],
    );
    assert.equal(calls[0].args[4], "", "no body is an empty body");
  });
});

test("bad arguments are refused before anything is sent", async () => {
  await withServer({}, async (server) => {
    const pre = "invalid args `%s` for command `plugin:notification|notify`: ";
    const cases = [
      [{ body: "b" }, pre.replace("%s", "title") + "command plugin:notification|notify missing required key title"],
      [{ title: 5 }, pre.replace("%s", "title") + "invalid type: integer `5`, expected a string"],
      [{ title: "t", body: ["b"] }, pre.replace("%s", "body") + "invalid type: sequence, expected a string"],
      [{ title: "t", icon: true }, pre.replace("%s", "icon") + "invalid type: boolean `true`, expected a string"],
    ];
    for (const [args, err] of cases) assert.deepEqual(await n("notify", args), { err }, JSON.stringify(args));
    assert.deepEqual(
      (await server.calls()).filter((c) => c.method === "Notify"),
      [],
    );
    assert.deepEqual(await n("batch", {}), { err: "Command plugin:notification|batch not found" });
  });
});

test("without a notification server the notification fails with the bus's text", async () => {
  const r = await n("notify", { title: "t", body: "b" });
  assert.ok(r.err && r.err.includes("org.freedesktop.Notifications"), JSON.stringify(r));
});
