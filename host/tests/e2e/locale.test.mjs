// The program in its users' locales. `make test` runs the whole suite in
// ru_RU.UTF-8 and this file again in en_US.UTF-8 (scripts/test.sh); run
// alone in another locale, it takes ru_RU.UTF-8. Texts the host builds from
// numbers (a CSS colour, file names) must read the same in both: a printf of
// a double writes "1,000" in Russian.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { freshEnv, programs } from "../../../testkit/program.mjs";
import { isViewable, waitUntil, windowPixels, windowRole, windowsNamed } from "../../../testkit/x11.mjs";

const LOCALES = ["ru_RU.UTF-8", "en_US.UTF-8"];
const locale = LOCALES.includes(process.env.LANG) ? process.env.LANG : LOCALES[0];

const apps = programs();
after(() => apps.stopAll());

function localeEnv() {
  const { env, root } = freshEnv();
  for (const k of Object.keys(env)) if (k.startsWith("LC_") || k === "LANGUAGE") delete env[k];
  env.LANG = locale;
  return { env, root };
}

const pad = (n) => String(n).padStart(2, "0");
const localDate = (d = new Date()) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

test(`${locale}: the program runs in it, not in a fallback to C`, async () => {
  const { env } = localeEnv();
  const s = await apps.start({ env, ready: "ipc" });
  const [pid] = s.pids();
  const maps = readFileSync(`/proc/${pid}/maps`, "utf8");
  // The C locales are built in or in their own folder; a generated one comes
  // from the archive, which the C library maps only when setlocale took it.
  assert.match(maps, /\/usr\/lib\/locale\/locale-archive/, "no generated locale in use");
  // GTK translates its own texts at start: in Russian from its Russian catalogue.
  if (locale.startsWith("ru_")) assert.match(maps, /\/usr\/share\/locale\/ru\/LC_MESSAGES\/gtk30\.mo/);
  // GTK says "Locale not supported by C library" when it is not there: a
  // warning, which fails the test.
  await s.stop();
});

// The colour of one pixel of an X window, as [r, g, b].
function pixelOf(id, x, y) {
  const { width, data } = windowPixels(id);
  const at = (y * width + x) * 4;
  return [data[at], data[at + 1], data[at + 2]];
}

test(`${locale}: a first show paints the theme's background before the page has painted`, async () => {
  // The themes' backgrounds are #0a0a0a and #f4f4f3; GTK's own is light.
  for (const [theme, right] of [
    ["dark", (c) => c < 0x20],
    ["light", (c) => c > 0xe0],
  ]) {
    const { env } = localeEnv();
    const s = await apps.start({ env, args: ["--hidden"], ready: "data" });
    await s.execute(`return window.__TRELVIK_DATA__.getState().updateSettings({ theme: "${theme}" }).then(() => null)`);
    await s.waitFor(() => s.execute(`return document.documentElement.dataset.theme === "${theme}"`));
    // Shown while the page is kept busy, so what shows is the host's own paint.
    const busy = s
      .execute(
        `window.__TRELVIK_IPC__.invoke("plugin:window|show", { label: "main" });
         const t = Date.now(); while (Date.now() - t < 4000) {} return null;`,
      )
      .catch(() => null);
    const id = await waitUntil(
      () => windowsNamed("Trelvik").find((w) => windowRole(w) === "main" && isViewable(w)),
      4000,
      "the main window mapped",
    );
    let seen;
    await waitUntil(() => (seen = pixelOf(id, 620, 400)).every(right), 3000, `a ${theme} window`).catch((e) => {
      throw new Error(`${e.message}: the window shows rgb(${seen})`);
    });
    await busy;
    await s.stop();
  }
});

test(`${locale}: names built from numbers are written in plain digits`, async () => {
  const { env } = localeEnv();
  const data = join(env.XDG_DATA_HOME, "ru.qorv.trelvik");
  const s = await apps.start({ env, ready: "data" });
  await waitUntil(() => existsSync(join(data, "backups", `trelvik-${localDate()}.json`)), 15000, "today's backup");
  const aside = await s.invoke("quarantine_db");
  assert.match(aside.ok ?? JSON.stringify(aside), /^trelvik\.corrupt-\d+\.db$/);
  assert.ok(existsSync(join(data, aside.ok)), aside.ok);
  await s.stop();
});
