// Signed updates of the real binary against a local HTTPS server whose
// certificate comes from a test authority, with a minisign key pair made
// here: a newer signed package replaces the program, which comes back as the
// new version; every faulty release is refused and the program runs on
// unchanged.
import { test, before, after, describe } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import net from "node:net";
import https from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BINARY, Program, VERSION, alive, appPids, freshEnv } from "../../../testkit/program.mjs";
import { windowsNamed, waitUntil } from "../../../testkit/x11.mjs";

const place = mkdtempSync(join(tmpdir(), "trelvik-update-"));
const binary = join(place, "app", "trelvik");
mkdirSync(join(place, "app"));
copyFileSync(BINARY, binary);
chmodSync(binary, 0o755);

const run = (cmd, args) => execFileSync(cmd, args, { cwd: place, stdio: ["ignore", "pipe", "pipe"] });
const sha = (bytes) => createHash("sha256").update(bytes).digest("hex");
const b64 = (bytes) => Buffer.from(bytes).toString("base64");

// A certificate authority and a server certificate for 127.0.0.1 signed by it.
function makeCertificates() {
  run("openssl", [
    "req",
    "-x509",
    "-newkey",
    "rsa:2048",
    "-nodes",
    "-keyout",
    "ca.key",
    "-out",
    "ca.pem",
    "-days",
    "2",
    "-subj",
    "/CN=Trelvik test CA",
  ]);
  run("openssl", [
    "req",
    "-newkey",
    "rsa:2048",
    "-nodes",
    "-keyout",
    "server.key",
    "-out",
    "server.csr",
    "-subj",
    "/CN=127.0.0.1",
  ]);
  writeFileSync(join(place, "san.ext"), "subjectAltName=IP:127.0.0.1\n");
  run("openssl", [
    "x509",
    "-req",
    "-in",
    "server.csr",
    "-CA",
    "ca.pem",
    "-CAkey",
    "ca.key",
    "-CAcreateserial",
    "-out",
    "server.pem",
    "-days",
    "2",
    "-extfile",
    "san.ext",
  ]);
}

function makeKeys(name) {
  run("minisign", ["-G", "-W", "-p", `${name}.pub`, "-s", `${name}.key`]);
  return { pub: readFileSync(join(place, `${name}.pub`)), key: join(place, `${name}.key`) };
}

function sign(keys, bytes, trusted) {
  const file = join(place, "to-sign");
  writeFileSync(file, bytes);
  run("minisign", ["-S", "-s", keys.key, "-m", file, "-x", `${file}.minisig`, "-t", trusted]);
  return b64(readFileSync(`${file}.minisig`));
}

// The new release: this very program reporting another version.
function newVersionOf(bytes, from, to) {
  // Written over the old text in place: a longer or shorter one would break what follows it.
  assert.equal(to.length, from.length, `the new version text "${to}" is not as long as "${from}"`);
  const out = Buffer.from(bytes);
  let at = out.indexOf(from);
  let n = 0;
  for (; at !== -1; at = out.indexOf(from, at + 1), n++) out.write(to, at, "latin1");
  assert.ok(n > 0, "the version text is not in the binary");
  return out;
}

// What the servers answer, changed by each test.
const served = { manifest: "{}", packages: new Map(), hold: null, asked: [] };
function answer(req, res) {
  if (req.url === "/download/latest.json") {
    res.writeHead(200, { "content-type": "application/json" });
    return res.end(served.manifest);
  }
  served.asked.push(req.url);
  const bytes = served.packages.get(req.url);
  if (!bytes) {
    res.writeHead(404);
    return res.end();
  }
  const send = () => {
    res.writeHead(200, { "content-length": bytes.length });
    res.end(bytes);
  };
  if (served.hold) served.hold.then(send);
  else send();
}

let httpsServer, httpServer, base, plainBase, ours, theirs, oldBytes, newBytes;
before(async () => {
  makeCertificates();
  ours = makeKeys("ours");
  theirs = makeKeys("theirs");
  oldBytes = readFileSync(binary);
  newBytes = newVersionOf(oldBytes, VERSION, "9.9.9");
  httpsServer = https.createServer(
    { key: readFileSync(join(place, "server.key")), cert: readFileSync(join(place, "server.pem")) },
    answer,
  );
  httpServer = http.createServer(answer);
  await new Promise((r) => httpsServer.listen(0, "127.0.0.1", r));
  await new Promise((r) => httpServer.listen(0, "127.0.0.1", r));
  base = `https://127.0.0.1:${httpsServer.address().port}/download`;
  plainBase = `http://127.0.0.1:${httpServer.address().port}/download`;
});
after(() => {
  httpsServer?.close();
  httpServer?.close();
  rmSync(place, { recursive: true, force: true });
});

function release({
  version = "9.9.9",
  bytes = newBytes,
  signedBytes = bytes,
  keys = ours,
  trusted,
  platform = "linux-x86_64",
  at = base,
} = {}) {
  const file = `trelvik-${version}`;
  served.packages.set(`/download/${file}`, bytes);
  const signature = sign(keys, signedBytes, trusted ?? `version:${version} file:${file}`);
  served.manifest = JSON.stringify({
    version,
    notes: "Новое",
    pub_date: "2026-12-01T00:00:00Z",
    platforms: { [platform]: { url: `${at}/${file}`, signature } },
  });
}

/** The copy of the program, asking `endpoint` for updates signed by our key. */
async function updatable(endpoint) {
  const env = {
    ...freshEnv().env,
    TRELVIK_UPDATE_ENDPOINT: endpoint,
    TRELVIK_UPDATE_PUBKEY: b64(ours.pub),
    TRELVIK_UPDATE_CA: join(place, "ca.pem"),
  };
  const s = await Program.start({ env, binary, ready: "ipc" });
  const [pid] = s.pids();
  return { s, env, root: s.home, pid };
}

// download_and_install through a page channel that records the download's
// events; started without waiting, so other calls can be made meanwhile.
const startInstall = (s) =>
  s.execute(`window.__updateEvents = [];
    window.__updateAnswer = null;
    const id = window.__TRELVIK_IPC__.register((e) => window.__updateEvents.push(e));
    window.__TRELVIK_IPC__.invoke("plugin:updater|download_and_install", { onEvent: id })
      .then((ok) => (window.__updateAnswer = { ok }), (err) => (window.__updateAnswer = { err: String(err) }));
    return null;`);
const installAnswer = (s) => s.waitFor(() => s.execute("return window.__updateAnswer"), { timeout: 60000 });
async function install(s) {
  await startInstall(s);
  return installAnswer(s);
}

describe("over HTTPS from the configured server", () => {
  let app;
  before(async () => {
    app = await updatable(`${base}/latest.json`);
  });
  after(async () => {
    await app?.s.stop();
    for (const pid of appPids(app?.root ?? "/nonexistent")) process.kill(pid, "SIGKILL");
  });

  async function refused(expected) {
    const answer = await install(app.s);
    assert.match(String(answer.err), expected);
    assert.ok(alive(app.pid), "the program ended");
    assert.equal(sha(readFileSync(binary)), sha(oldBytes), "the installed program changed");
    return app.s.execute("return window.__updateEvents");
  }

  test("the check reports a newer release with its notes", async () => {
    release();
    assert.deepEqual(await app.s.invoke("plugin:updater|check"), {
      ok: {
        version: "9.9.9",
        currentVersion: VERSION,
        body: "Новое",
        date: "2026-12-01T00:00:00Z",
        packageManaged: false,
      },
    });
  });

  test("a package with one flipped byte is refused after its download, and a second install meanwhile is refused", async () => {
    const flipped = Buffer.from(newBytes);
    flipped[flipped.length >> 1] ^= 0x01;
    release({ bytes: flipped, signedBytes: newBytes });
    assert.ok((await app.s.invoke("plugin:updater|check")).ok);
    let open;
    served.hold = new Promise((r) => (open = r));
    await startInstall(app.s);
    await app.s.waitFor(async () => {
      const second = await app.s.invoke("plugin:updater|download_and_install", { onEvent: 0 });
      return /already being downloaded/.test(String(second.err));
    });
    open();
    served.hold = null;
    assert.match(String((await installAnswer(app.s)).err), /signature does not match/);
    assert.equal(sha(readFileSync(binary)), sha(oldBytes));
    const events = await app.s.execute("return window.__updateEvents");
    assert.deepEqual(events[0], { event: "Started", data: { contentLength: flipped.length } });
    const received = events.filter((e) => e.event === "Progress").reduce((n, e) => n + e.data.chunkLength, 0);
    assert.equal(received, flipped.length);
    assert.ok(!events.some((e) => e.event === "Finished"));
  });

  test("a package signed by another key is refused", async () => {
    release({ keys: theirs });
    assert.ok((await app.s.invoke("plugin:updater|check")).ok);
    await refused(/signed with another key/);
  });

  test("an older signed package offered as the new version is refused by its trusted comment", async () => {
    release({ trusted: "version:2.0.0 file:trelvik-9.9.9" });
    assert.ok((await app.s.invoke("plugin:updater|check")).ok);
    await refused(/does not name version 9\.9\.9/);
  });

  test("a manifest without this platform is refused", async () => {
    release({ platform: "windows-x86_64" });
    assert.match(String((await app.s.invoke("plugin:updater|check")).err), /no package for linux-x86_64/);
    await refused(/no package for linux-x86_64/);
  });

  test("an older version is no update", async () => {
    release({ version: "1.0.0" });
    assert.deepEqual(await app.s.invoke("plugin:updater|check"), { ok: null });
    await refused(/no newer release/);
  });

  test("a package address over plain HTTP is refused", async () => {
    release({ at: plainBase });
    assert.ok((await app.s.invoke("plugin:updater|check")).ok);
    await refused(/not HTTPS/);
  });

  // Permission bits do not bind root: as root the folder is made immutable,
  // which binds everyone. Answers the undoing, or null where the file
  // system has no such flag.
  function lockFolder(dir) {
    if (process.getuid() !== 0) {
      chmodSync(dir, 0o555);
      return () => chmodSync(dir, 0o755);
    }
    try {
      execFileSync("chattr", ["+i", dir], { stdio: "ignore" });
    } catch {
      return null;
    }
    return () => execFileSync("chattr", ["-i", dir]);
  }

  test("a program in a folder it cannot write still checks, and its install is refused before any download", async (t) => {
    release();
    const unlock = lockFolder(join(place, "app"));
    if (!unlock) return t.skip("this file system cannot make a folder unwritable for root");
    try {
      assert.equal((await app.s.invoke("plugin:updater|check")).ok?.version, "9.9.9");
      served.asked = [];
      const events = await refused(/cannot install the update: no permission to write to the folder \S+\/app$/);
      assert.deepEqual(events, []);
      assert.deepEqual(served.asked, [], "the package was downloaded");
    } finally {
      unlock();
    }
  });

  test("a newer signed package is installed and the program comes back in the new version", async () => {
    release();
    assert.ok((await app.s.invoke("plugin:updater|check")).ok);
    // The program ends some moments after answering, so the answer may never reach the driver.
    await startInstall(app.s);
    await waitUntil(() => !alive(app.pid), 60000, "the old program to end");
    assert.equal(sha(readFileSync(binary)), sha(newBytes));
    const [pid] = await waitUntil(() => appPids(app.root).length && appPids(app.root), 15000, "the new program");
    assert.equal(sha(readFileSync(`/proc/${pid}/exe`)), sha(newBytes));
    await waitUntil(() => windowsNamed("Trelvik", app.env, pid).length > 0, 15000, "the new program's window");
  });
});

// The package's build (TRELVIK_PACKAGE_MANAGED, as the .deb is made; this
// test build takes it from the environment): it tells of the release and
// never replaces a file the package owns, even where it could write it.
describe("a build installed by the package manager", () => {
  const copy = join(place, "pkg", "trelvik");
  let s;
  before(async () => {
    mkdirSync(join(place, "pkg"));
    copyFileSync(BINARY, copy);
    chmodSync(copy, 0o755);
    const env = {
      ...freshEnv().env,
      TRELVIK_PACKAGE_MANAGED: "1",
      TRELVIK_UPDATE_ENDPOINT: `${base}/latest.json`,
      TRELVIK_UPDATE_PUBKEY: b64(ours.pub),
      TRELVIK_UPDATE_CA: join(place, "ca.pem"),
    };
    s = await Program.start({ env, binary: copy, ready: "ipc" });
  });
  after(() => s?.stop());

  test("tells of the newer release and offers no install", async (t) => {
    release();
    const before = sha(readFileSync(copy));
    const found = await s.invoke("plugin:updater|check");
    t.diagnostic(`check: ${JSON.stringify(found)}`);
    assert.equal(found.ok?.version, "9.9.9");
    assert.equal(found.ok?.packageManaged, true);
    served.asked = [];
    const answer = await install(s);
    t.diagnostic(`download_and_install: ${JSON.stringify(answer)}`);
    assert.match(String(answer.err), /installed by the package manager.*update it with the package manager/);
    assert.deepEqual(served.asked, [], "the package was downloaded");
    assert.deepEqual(await s.execute("return window.__updateEvents"), []);
    assert.equal(sha(readFileSync(copy)), before, "the installed program changed");
    assert.match(String((await s.invoke("plugin:updater|install")).err), /no verified update/);
  });

  test("the settings row shows the new version with the package manager's advice and no install button", async (t) => {
    release();
    await s.navigate("trelvik://localhost/index.html?view=settings");
    await s.dataReady();
    const rowButtons = () =>
      s.execute(`const row = document.querySelector('[data-settings-row="Обновления"]');
        return row ? { text: row.innerText, buttons: [...row.querySelectorAll('button')].map((b) => b.textContent.trim()) } : null;`);
    // The row is on the settings' system tab (a tab is chosen on the press).
    await s.waitFor(() =>
      s.execute(`const tab = [...document.querySelectorAll('button, [role=tab]')].find((b) => b.textContent.trim() === 'Система');
        if (!tab) return false; tab.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 })); return true;`),
    );
    await s
      .waitFor(async () => (await rowButtons())?.buttons.includes("Проверить"), { timeout: 30000 })
      .catch(async (e) => {
        const body = await s.execute("return location.href + ' ' + document.body?.innerText.slice(0, 400)");
        throw new Error(`${e.message}; the page shows ${JSON.stringify(body)}`);
      });
    await s.execute(`document.querySelector('[data-settings-row="Обновления"] button').click(); return null;`);
    const row = await s.waitFor(
      async () => {
        const r = await rowButtons();
        return r?.text.includes("9.9.9") ? r : null;
      },
      { timeout: 30000 },
    );
    t.diagnostic(`the row: ${JSON.stringify(row)}`);
    assert.match(row.text, /Доступна версия 9\.9\.9 — обновите её через менеджер пакетов/);
    assert.deepEqual(row.buttons, ["Проверить"]);
  });
});

describe("from a server the program must not trust", () => {
  test("a manifest over plain HTTP is refused and nothing changes", async () => {
    release();
    const app = await updatable(`${plainBase}/latest.json`);
    try {
      assert.match(String((await app.s.invoke("plugin:updater|check")).err), /not HTTPS/);
      assert.ok(alive(app.pid));
    } finally {
      await app.s.stop();
    }
  });
});

describe("from a server that never answers", () => {
  test("calls while a check runs join it: one thread, not one per call", async (t) => {
    // Accepts and stays silent: the check waits in its TLS handshake.
    const held = [];
    const silent = net.createServer((socket) => held.push(socket));
    await new Promise((done) => silent.listen(0, "127.0.0.1", done));
    const app = await updatable(`https://127.0.0.1:${silent.address().port}/latest.json`);
    try {
      const status = () => readFileSync(`/proc/${app.pid}/status`, "utf8");
      const field = (text, name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(text)[1]);
      const before = field(status(), "Threads");
      await app.s.execute(`window.__checks = { ok: 0, err: [] };
        for (let i = 0; i < 2000; i++)
          window.__TRELVIK_IPC__.invoke("plugin:updater|check").then(
            () => window.__checks.ok++, (e) => window.__checks.err.push(String(e)));
        return null;`);
      await waitUntil(() => held.length > 0, 10000);
      // Every call has reached the host once a later call answers.
      assert.ok((await app.s.invoke("plugin:app|version")).ok);
      const after = status();
      t.diagnostic(
        `threads ${before} before, ${field(after, "Threads")} after 2,000 calls; ` +
          `VmRSS ${field(after, "VmRSS")} kB, VmHWM ${field(after, "VmHWM")} kB; ${held.length} connection(s)`,
      );
      assert.ok(field(after, "Threads") <= before + 4, `threads ${before} → ${field(after, "Threads")}`);
      assert.equal(held.length, 1, "one request to the server");
      assert.deepEqual(await app.s.execute("return window.__checks"), { ok: 0, err: [] }, "all wait for the one");
    } finally {
      await app.s.stop();
      for (const socket of held) socket.destroy();
      silent.close();
    }
  });
});
