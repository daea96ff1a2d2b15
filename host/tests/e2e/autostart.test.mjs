// Start with the desktop on the real binary: the entry the component writes
// under XDG_CONFIG_HOME is launched by the desktop's own reader (gio) as
// this executable with --hidden, even from a folder whose name needs
// quoting; the desktop's own switch-off (Hidden=true) reads as disabled; a
// session starter skips the entry once the program is gone.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  renameSync,
  rmSync,
  writeFileSync,
  chmodSync,
  lstatSync,
  symlinkSync,
} from "node:fs";
import { execFileSync, spawnSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BINARY, Program, alive, appPids, cmdline, freshEnv } from "../../../testkit/program.mjs";
import { waitUntil } from "../../../testkit/x11.mjs";

// The program copied into a folder with a space, quotes and a dollar sign.
// (Not a percent sign: the entry doubles it as it must, but GLib looks for
// the program under the doubled name and refuses such an entry.)
const place = mkdtempSync(join(tmpdir(), "trelvik-autostart-"));
const binary = join(place, `My "Apps" $HOME`, "trelvik");
mkdirSync(join(binary, ".."), { recursive: true });
copyFileSync(BINARY, binary);
chmodSync(binary, 0o755);

let s, env, root, entry;
before(async () => {
  ({ env, root } = freshEnv());
  entry = join(env.XDG_CONFIG_HOME, "autostart", "ru.qorv.trelvik.desktop");
  s = await Program.start({ env, binary, ready: "ipc" });
});
after(async () => {
  await s?.stop();
  rmSync(place, { recursive: true, force: true });
});

test("enable writes an entry the desktop launches as this executable with --hidden", async () => {
  assert.deepEqual(await s.invoke("plugin:autostart|is_enabled"), { ok: false });
  assert.deepEqual(await s.invoke("plugin:autostart|enable"), { ok: null });
  assert.deepEqual(await s.invoke("plugin:autostart|is_enabled"), { ok: true });
  assert.match(readFileSync(entry, "utf8"), /^Exec=".*" --hidden$/m);

  // Launched the way a session starts its autostart entries; the running
  // instance takes the launch over, so it is made from a home of its own.
  const other = freshEnv();
  mkdirSync(join(other.env.XDG_CONFIG_HOME, "autostart"), { recursive: true });
  writeFileSync(join(other.env.XDG_CONFIG_HOME, "autostart", "x.desktop"), readFileSync(entry));
  const launched = spawnSync("gio", ["launch", join(other.env.XDG_CONFIG_HOME, "autostart", "x.desktop")], {
    env: other.env,
    timeout: 20000,
  });
  assert.equal(launched.status, 0, String(launched.stderr));
  const [pid] = await waitUntil(() => appPids(other.root).length && appPids(other.root), 10000, "the launched program");
  assert.deepEqual(cmdline(pid), [binary, "--hidden"]);
  process.kill(pid, "SIGTERM");
  await waitUntil(() => !alive(pid), 10000, "the launched program to end");
});

// What the window manager of the tests starts at login, asked for its list:
// "[*] name" is started, "[ ] name" is skipped.
function autostartList(configHome) {
  const dir = readdirSync("/usr/lib").find((d) => existsSync(join("/usr/lib", d, "openbox-xdg-autostart")));
  assert.ok(dir, "openbox-xdg-autostart is installed");
  const r = spawnSync(join("/usr/lib", dir, "openbox-xdg-autostart"), ["--list", "OPENBOX"], {
    env: { ...process.env, XDG_CONFIG_HOME: configHome, XDG_CONFIG_DIRS: join(configHome, "none") },
    encoding: "utf8",
  });
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

test("once the program is removed, the session skips its entry (TryExec)", async () => {
  assert.deepEqual(await s.invoke("plugin:autostart|enable"), { ok: null });
  assert.equal(readFileSync(entry, "utf8").match(/^TryExec=(.*)$/m)?.[1], binary);
  assert.match(autostartList(env.XDG_CONFIG_HOME), /^\[\*\] Trelvik$/m);
  renameSync(binary, `${binary}.removed`);
  try {
    assert.match(autostartList(env.XDG_CONFIG_HOME), /^\[ \] Trelvik$[^[]*Excluded by: TryExec/m);
  } finally {
    renameSync(`${binary}.removed`, binary);
  }
});

test("an entry switched off by the desktop reads as disabled; enable switches it on again", async () => {
  assert.deepEqual(await s.invoke("plugin:autostart|enable"), { ok: null });
  writeFileSync(entry, readFileSync(entry, "utf8") + "Hidden=true\n");
  assert.deepEqual(await s.invoke("plugin:autostart|is_enabled"), { ok: false });
  assert.deepEqual(await s.invoke("plugin:autostart|enable"), { ok: null });
  assert.deepEqual(await s.invoke("plugin:autostart|is_enabled"), { ok: true });
  assert.doesNotMatch(readFileSync(entry, "utf8"), /Hidden/);
});

test("disable removes the entry, also when there is none", async () => {
  assert.deepEqual(await s.invoke("plugin:autostart|disable"), { ok: null });
  assert.ok(!existsSync(entry));
  assert.deepEqual(await s.invoke("plugin:autostart|is_enabled"), { ok: false });
  assert.deepEqual(await s.invoke("plugin:autostart|disable"), { ok: null });
});

// Asked on the main thread: what is planted in the entry's place answers at
// once as no entry, and enable puts a real one there.
test("a FIFO or a link in the entry's place reads as disabled, and the program goes on answering", async () => {
  const plants = [
    () => execFileSync("mkfifo", [entry]),
    () => symlinkSync("/dev/zero", entry),
    () => {
      const elsewhere = join(root, "elsewhere.desktop");
      writeFileSync(elsewhere, "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
      symlinkSync(elsewhere, entry);
    },
  ];
  for (const plant of plants) {
    rmSync(entry, { force: true });
    mkdirSync(join(entry, ".."), { recursive: true });
    plant();
    assert.deepEqual(await s.invoke("plugin:autostart|is_enabled"), { ok: false });
    assert.ok((await s.invoke("plugin:app|version")).ok, "the host still answers");
  }
  assert.deepEqual(await s.invoke("plugin:autostart|enable"), { ok: null });
  assert.ok(!lstatSync(entry).isSymbolicLink());
  assert.deepEqual(await s.invoke("plugin:autostart|is_enabled"), { ok: true });
  assert.deepEqual(await s.invoke("plugin:autostart|disable"), { ok: null });
});

test("an entry folder that cannot be made answers the system's reason", async () => {
  rmSync(join(env.XDG_CONFIG_HOME, "autostart"), { recursive: true, force: true });
  writeFileSync(join(env.XDG_CONFIG_HOME, "autostart"), "a file in the folder's place");
  const r = await s.invoke("plugin:autostart|enable");
  assert.match(r.err, /^cannot create .*autostart: /);
  assert.deepEqual(await s.invoke("plugin:autostart|is_enabled"), { ok: false });
  rmSync(join(env.XDG_CONFIG_HOME, "autostart"));
});
