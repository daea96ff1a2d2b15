// Opening addresses and revealing files from the real binary, and the link
// clicks its windows hand to the system. The system's default application
// is a recorder registered in the test's own XDG folders, so every address
// that really leaves the program is written down.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync, readFileSync, existsSync, chmodSync, symlinkSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { Program, freshEnv } from "../../../testkit/program.mjs";
import { startMock } from "./dbus_mock.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const KEYS = { ctrl: "\uE009", shift: "\uE008", alt: "\uE00A", meta: "\uE03D" };

let s, root, record, umasks;

function installRecorder(env, dir) {
  record = join(dir, "opened.txt");
  umasks = join(dir, "umasks.txt");
  const script = join(dir, "record");
  writeFileSync(script, `#!/bin/sh\numask >> '${umasks}'\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(script, 0o755);
  const apps = join(env.XDG_DATA_HOME, "applications");
  mkdirSync(apps, { recursive: true });
  const kinds = [
    "x-scheme-handler/http",
    "x-scheme-handler/https",
    "x-scheme-handler/mailto",
    "x-scheme-handler/tel",
    "inode/directory",
  ];
  writeFileSync(
    join(apps, "recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nNoDisplay=true\nMimeType=${kinds.join(";")};\n`,
  );
  writeFileSync(
    join(env.XDG_CONFIG_HOME, "mimeapps.list"),
    `[Default Applications]\n${kinds.map((k) => `${k}=recorder.desktop`).join("\n")}\n`,
  );
}

const opened = () => (existsSync(record) ? readFileSync(record, "utf8").split("\n").filter(Boolean) : []);

// Everything asked for before `marker` has had its chance to arrive once the
// marker itself is written.
async function openedUpTo(marker) {
  assert.deepEqual(await s.invoke("plugin:opener|open_url", { url: marker }), { ok: null });
  await s.waitFor(() => opened().includes(marker));
  await sleep(300);
  const all = opened();
  writeFileSync(record, "");
  return all.filter((u) => u !== marker).sort();
}

/**
 * The address of every browsing context but the host's toast window (the
 * morning digest can open it at start), the session left where it was.
 */
async function pageWindows() {
  const back = await s.cmd("GET", "/window");
  const urls = [];
  for (const h of await s.handles()) {
    await s.switchTo(h);
    const url = await s.url();
    if (!url.endsWith("#toast")) urls.push(url);
  }
  await s.switchTo(back);
  return urls;
}

before(async () => {
  const fresh = freshEnv();
  root = fresh.root;
  installRecorder(fresh.env, root);
  // The person's own umask, which the host narrows for its own files.
  process.umask(0o022);
  s = await Program.start({ env: fresh.env, ready: "ipc" });
});
after(async () => s && (await s.stop()));

test("open_url hands mail, telephone and web addresses to the default application and refuses the rest", async () => {
  const allowed = [
    "https://example.com/a?b=c",
    "http://localhost:8080/",
    "mailto:someone@example.com",
    "tel:+79991234567",
  ];
  for (const url of allowed) assert.deepEqual(await s.invoke("plugin:opener|open_url", { url }), { ok: null }, url);
  const refused = [
    "file:///etc/passwd",
    "ftp://example.com/x",
    "javascript:alert(1)",
    "trelvik://localhost/index.html",
    "HTTPS://EXAMPLE.COM",
  ];
  for (const url of refused) {
    assert.deepEqual(
      await s.invoke("plugin:opener|open_url", { url }),
      { err: `Not allowed to open url ${url}: only mailto:, tel:, http:// and https:// addresses may be opened` },
      url,
    );
  }
  assert.deepEqual(await s.invoke("plugin:opener|open_url", {}), {
    err: "invalid args `url` for command `plugin:opener|open_url`: command plugin:opener|open_url missing required key url",
  });
  assert.deepEqual(await openedUpTo("https://marker.test/1"), [...allowed].sort());
});

test("the program opened runs with the person's umask, not the host's private one", async () => {
  writeFileSync(umasks, "");
  await openedUpTo("https://marker.test/umask");
  const seen = readFileSync(umasks, "utf8").split("\n").filter(Boolean);
  assert.ok(seen.length > 0);
  assert.deepEqual([...new Set(seen)], ["0022"]);
});

// Mail programs take more fields than the five of the address form (attach
// among them), and split and decode the address each in their own way: what
// reaches one is rebuilt from the five, each value escaped.
test("a mail address reaches the mail program only with to, cc, bcc, subject and body", async () => {
  const handedOn = [
    [
      "mailto:a@example.com?to=b@example.com&cc=c@example.com&bcc=d@example.com&subject=Q%26A&body=line%0Anext",
      "mailto:a@example.com?to=b%40example.com&cc=c%40example.com&bcc=d%40example.com&subject=Q%26A&body=line%0Anext",
    ],
    ["mailto:a@example.com?SUBJECT=Hi", "mailto:a@example.com?subject=Hi"],
    [
      "mailto:a@example.com?body=Are%20you%20free%3F%20time%3D12%3A30",
      "mailto:a@example.com?body=Are%20you%20free%3F%20time%3D12%3A30",
    ],
    ["mailto:%3Fattach=/etc/passwd", "mailto:%3Fattach%3D%2Fetc%2Fpasswd"],
  ];
  for (const [url] of handedOn) assert.deepEqual(await s.invoke("plugin:opener|open_url", { url }), { ok: null }, url);
  const refused = [
    "mailto:a@example.com?attach%00=/etc/passwd",
    "mailto:a@example.com?attach%09=/etc/passwd",
    "mailto:a@example.com?x-attach=/etc/passwd",
    "mailto:a@example.com?subject=x&in-reply-to=%3Cid%3E",
  ];
  for (const url of refused) {
    assert.deepEqual(
      await s.invoke("plugin:opener|open_url", { url }),
      {
        err: `Not allowed to open url ${url}: a mailto: address may carry only the fields to, cc, bcc, subject and body`,
      },
      url,
    );
  }
  assert.deepEqual(await openedUpTo("https://marker.test/mail"), handedOn.map(([, out]) => out).sort());
});

test("reveal_item_in_dir asks the file manager to show the item, or opens its folder without one", async () => {
  // The data folder's own database, as the settings screen reveals it.
  const dir = join(root, "data", "ru.qorv.trelvik");
  const file = join(dir, "trelvik.db");
  await s.waitFor(() => existsSync(file));
  const fm = await startMock({
    name: "org.freedesktop.FileManager1",
    path: "/org/freedesktop/FileManager1",
    iface: "org.freedesktop.FileManager1",
  });
  try {
    await fm.addMethod("org.freedesktop.FileManager1", "ShowItems", "ass", "", "");
    assert.deepEqual(await s.invoke("plugin:opener|reveal_item_in_dir", { paths: [file] }), { ok: null });
    const calls = (await fm.calls()).filter((c) => c.method === "ShowItems");
    assert.deepEqual(
      calls.map((c) => c.args),
      [[[`file://${encodeURI(file)}`], ""]],
    );
  } finally {
    await fm.stop();
  }
  assert.deepEqual(await openedUpTo("https://marker.test/2"), [], "the file manager showed it; nothing else opened");
  assert.deepEqual(await s.invoke("plugin:opener|reveal_item_in_dir", { paths: [file] }), { ok: null });
  // The default application gets a local folder as its path.
  assert.deepEqual(await openedUpTo("https://marker.test/3"), [dir]);
});

test("reveal_item_in_dir refuses what it cannot show, and opens nothing then", async () => {
  const pre = "invalid args `paths` for command `plugin:opener|reveal_item_in_dir`: ";
  const cases = [
    [{}, pre + "command plugin:opener|reveal_item_in_dir missing required key paths"],
    [{ paths: "/tmp" }, pre + 'invalid type: string "/tmp", expected a sequence'],
    [{ paths: [] }, pre + "no path given"],
    [{ paths: ["/tmp", "/var"] }, pre + "only one path can be revealed"],
    [{ paths: [7] }, pre + "invalid type: integer `7`, expected a string"],
    [{ paths: ["relative/file.txt"] }, "the path `relative/file.txt` is not absolute"],
    [
      { paths: [join(root, "data", "ru.qorv.trelvik", "missing.db")] },
      `the path \`${join(root, "data", "ru.qorv.trelvik", "missing.db")}\` does not exist`,
    ],
  ];
  // Anywhere else, there or not, answers alike: the page learns nothing of other files.
  const link = join(root, "data", "ru.qorv.trelvik", "shadow-link");
  symlinkSync("/etc/shadow", link);
  for (const path of ["/etc/shadow", "/etc/no-such-file", join(root, "missing.db"), root, link]) {
    cases.push([{ paths: [path] }, `the path \`${path}\` is neither in the data folder nor picked in a file dialog`]);
  }
  for (const [args, err] of cases)
    assert.deepEqual(await s.invoke("plugin:opener|reveal_item_in_dir", args), { err }, JSON.stringify(args));
  assert.deepEqual(await openedUpTo("https://marker.test/4"), []);
});

// ---- link clicks in the window ----

async function putLinks() {
  await s.execute(`
    document.querySelectorAll(".test-links").forEach((n) => n.remove());
    const box = document.createElement("div");
    box.className = "test-links";
    box.style.cssText = "position:fixed;left:0;top:0;z-index:2147483647;background:#fff;padding:8px;display:flex;flex-direction:column;gap:8px";
    const links = [
      ["blank", "https://example.com/blank", "_blank"],
      ["plain", "https://example.com/plain", ""],
      ["mail", "mailto:someone@example.com", "_blank"],
      ["file", "file:///etc/hostname", "_blank"],
      ["ftp", "ftp://example.com/x", "_blank"],
      ["handled", "https://example.com/handled", "_blank"],
    ];
    for (const [id, href, target] of links) {
      const a = document.createElement("a");
      a.id = "link-" + id;
      a.href = href;
      if (target) a.target = target;
      a.textContent = id + " link";
      a.style.cssText = "font:16px sans-serif;color:#000;display:block;padding:4px";
      box.appendChild(a);
    }
    box.querySelector("#link-handled").addEventListener("click", (e) => e.preventDefault());
    document.body.appendChild(box);
    return null;`);
}

async function element(id) {
  return {
    [ELEMENT]: Object.values(await s.cmd("POST", "/element", { using: "css selector", value: `#link-${id}` }))[0],
  };
}

/** A primary-button click on the link through the driver, with keys held. */
async function clickLink(id, { keys = [] } = {}) {
  const button = 0;
  const origin = await element(id);
  const pause = { type: "pause", duration: 0 };
  const pointer = [
    pause,
    { type: "pointerMove", origin, x: 0, y: 0 },
    { type: "pointerDown", button },
    { type: "pointerUp", button },
  ];
  const keyActions = [
    ...keys.map((k) => ({ type: "keyDown", value: KEYS[k] })),
    ...pointer.map(() => pause).slice(keys.length),
    ...keys.map((k) => ({ type: "keyUp", value: KEYS[k] })),
  ];
  await s.cmd("POST", "/actions", {
    actions: [
      { type: "key", id: "keyboard", actions: keyActions },
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [...keys.map(() => pause), ...pointer.slice(1)],
      },
    ],
  });
  await s.cmd("DELETE", "/actions");
}

// The driver reports every simulated button as the primary one, so the
// middle button is pressed on the X display itself.
async function middleClickLink(id) {
  const [x, y] = await s.execute(
    `const b = document.getElementById("link-" + arguments[0]).getBoundingClientRect();
    window.__aux = 0;
    document.addEventListener("auxclick", (e) => { if (e.button === 1) window.__aux++; }, true);
    return [Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)];`,
    [id],
  );
  const windows = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Trelvik$"])
    .toString()
    .trim()
    .split("\n");
  const big = windows.find((w) =>
    /Geometry: 1240x800/.test(execFileSync("xdotool", ["getwindowgeometry", w]).toString()),
  );
  // The pointer enters the view with a first click on the links' own padding.
  execFileSync("xdotool", ["mousemove", "--window", big, "3", "3", "click", "1"]);
  execFileSync("xdotool", ["mousemove", "--window", big, String(x), String(y), "click", "2"]);
  await s.waitFor(() => s.execute("return window.__aux === 1"), { timeout: 3000 });
}

test("link clicks that ask for a new window, or hold Ctrl or Shift, open in the default application", async () => {
  await putLinks();
  await clickLink("blank");
  await clickLink("plain", { keys: ["ctrl"] });
  await clickLink("mail", { keys: ["shift"] });
  // Enter on a focused link is a click too.
  await s.execute(`document.getElementById("link-blank").focus(); return null`);
  await s.cmd("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: "\uE007" },
          { type: "keyUp", value: "\uE007" },
        ],
      },
    ],
  });
  assert.deepEqual(await openedUpTo("https://marker.test/5"), [
    "https://example.com/blank",
    "https://example.com/blank",
    "https://example.com/plain",
    "mailto:someone@example.com",
  ]);
  assert.equal(await s.url(), "trelvik://localhost/index.html");
  assert.deepEqual(await pageWindows(), ["trelvik://localhost/index.html"], "no window of the page's own");
});

test("other clicks and addresses open nothing, and the window never leaves the page", async () => {
  await putLinks();
  await clickLink("plain"); // a plain click away from the app
  await clickLink("blank", { keys: ["alt"] });
  await clickLink("blank", { keys: ["meta"] });
  await middleClickLink("blank");
  await clickLink("file");
  await clickLink("ftp");
  await clickLink("handled"); // the page took the click itself
  await s.execute(
    `window.open("https://example.com/scripted", "_blank"); location.href = "https://example.com/away"; return null`,
  );
  assert.deepEqual(await openedUpTo("https://marker.test/6"), []);
  assert.equal(await s.url(), "trelvik://localhost/index.html");
  assert.deepEqual(await pageWindows(), ["trelvik://localhost/index.html"]);
  assert.equal(
    await s.execute("return !!document.getElementById('link-plain')"),
    true,
    "the document was not replaced",
  );
});
