// Notes on the real binary: a note typed in the main window's editor is
// saved by itself into trelvik.db and is there, and on screen, after a restart.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import net from "node:net";
import { Program, freshEnv } from "../../../testkit/program.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const { env } = freshEnv();
let s;

function instanceListening() {
  return new Promise((resolve) => {
    const c = net.connect(join(env.XDG_RUNTIME_DIR, "ru.qorv.trelvik.sock"));
    c.on("connect", () => (c.destroy(), resolve(true)));
    c.on("error", () => resolve(false));
  });
}

async function select(query) {
  const r = await s.invoke("plugin:sql|select", { db: "sqlite:trelvik.db", query, values: [] });
  assert.ok("ok" in r, JSON.stringify(r));
  return r.ok;
}

async function element(css) {
  return Object.values(await s.cmd("POST", "/element", { using: "css selector", value: css }))[0];
}

// The new-note button: a labelled icon beside the list, or a text button on the
// empty screen. Only a shown one: the home screen's notes card has a button of
// the same text that only opens this screen, and it stays in the document,
// hidden, until this screen's code has loaded.
const NEW_NOTE = `(() => [...document.querySelectorAll("button")].find((b) => (b.getAttribute("aria-label") === "Новый конспект" || b.textContent.trim() === "Новый конспект") && b.getClientRects().length > 0))`;

/** Opens the notes screen by the sidebar, as a person would. */
async function openNotes() {
  // The data can be ready before the window's code has drawn the sidebar.
  const button = `[...document.querySelectorAll("aside nav button")].find((b) => b.textContent.includes("Конспекты"))`;
  await s.waitFor(() => s.execute(`return ${button} !== undefined`), { timeout: 20000 });
  await s.execute(`${button}.click()`);
  await s.waitFor(() => s.execute(`return !!document.querySelector(".note-prose") || ${NEW_NOTE}() !== undefined`), {
    timeout: 20000,
  });
}

before(async () => (s = await Program.start({ env, ready: "data" })));
after(async () => s && (await s.stop()));

test("a note typed in the main window is in trelvik.db after a restart", async () => {
  await openNotes();
  const before = (await select("SELECT count(*) AS n FROM notes"))[0].n;
  await s.execute(`${NEW_NOTE}().click()`);
  await s.waitFor(() => s.execute("return !!document.querySelector('.note-prose')"), { timeout: 20000 });
  const prose = await element(".note-prose");
  await s.cmd("POST", `/element/${prose}/click`, {});
  await s.cmd("POST", `/element/${prose}/value`, { text: "Итоги недели: всё сдано" });
  // Saved by itself 600 ms after the last key: the status says so once the database has it.
  await s.waitFor(
    () =>
      s.execute("return document.querySelector('[data-note-status]')?.getAttribute('data-note-status') === 'saved'"),
    { timeout: 20000 },
  );
  const rows = await select("SELECT id, content FROM notes ORDER BY updated_at DESC");
  assert.equal(rows.length, before + 1);
  const doc = JSON.parse(rows[0].content);
  assert.deepEqual(doc, {
    type: "doc",
    content: [{ type: "paragraph", content: [{ type: "text", text: "Итоги недели: всё сдано" }] }],
  });

  await s.stop();
  await s.waitFor(async () => !(await instanceListening()), { timeout: 20000 });
  s = await Program.start({ env, ready: "data" });
  const [again] = await select(`SELECT content FROM notes WHERE id = '${rows[0].id}'`);
  assert.equal(again.content, rows[0].content);
  await s.execute(`localStorage.setItem("trelvik.note", arguments[0])`, [rows[0].id]);
  await openNotes();
  await s.waitFor(
    () => s.execute("return document.querySelector('.note-prose')?.textContent === 'Итоги недели: всё сдано'"),
    { timeout: 20000 },
  );
});
