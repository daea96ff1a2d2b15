// Desktop notifications from the page of the real binary, with a mock
// notification server on the session bus.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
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

test("an icon path is sent as a file address; no body is an empty body", async () => {
  await withServer({}, async (server) => {
    assert.deepEqual(await n("notify", { title: "t", icon: "/usr/share/icons/a b.png" }), { ok: null });
    const [call] = (await server.calls()).filter((c) => c.method === "Notify");
    assert.equal(call.args[2], "file:///usr/share/icons/a%20b.png");
    assert.equal(call.args[4], "");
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
