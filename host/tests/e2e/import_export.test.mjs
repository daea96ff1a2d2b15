// Import and export on the real binary: a table picked in the file panel's
// open dialog is read through the scoped file access, the wizard's commit is
// stored in trelvik.db, and a calendar export is written where the save
// dialog points. Workbooks are read in the page's reading worker, served
// from the embedded assets. Keys are typed into the GTK dialogs on a display
// of this test's own.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import * as XLSX from "../../../web/node_modules/@e965/xlsx/xlsx.mjs";
import { Program, freshEnv } from "../../../testkit/program.mjs";
import { CHOOSER_TYPING_CRITICAL, ownDisplay, pickInChooser, waitUntil } from "../../../testkit/x11.mjs";

let s, display, env, root, pid;
before(async () => {
  const fresh = freshEnv();
  root = fresh.root;
  display = await ownDisplay(fresh.env, { wm: false });
  env = display.env;
  // The person's own umask: the host keeps 077 for its own files only.
  process.umask(0o022);
  s = await Program.start({ env, ready: "data", allowWarnings: [CHOOSER_TYPING_CRITICAL] });
  [pid] = s.pids();
});
after(async () => {
  await s?.stop();
  display?.stop();
});

async function select(query) {
  const r = await s.invoke("plugin:sql|select", { db: "sqlite:trelvik.db", query, values: [] });
  assert.ok("ok" in r, JSON.stringify(r));
  return r.ok;
}

/** Clicks the first element matching the selector whose text contains `text` (any when empty). */
function click(selector, text = "") {
  return waitUntil(
    () =>
      s.execute(
        `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]) && !e.disabled);
         if (!el) return false;
         // Tabs switch on the mouse press, buttons on the click.
         el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
         el.click();
         return true;`,
        [selector, text],
      ),
    10000,
    `${selector} "${text}"`,
  );
}

const pageText = () => s.execute("return document.body.innerText");

test("a Windows-1251 table picked in the file panel is imported into the first schedule in trelvik.db", async () => {
  const dir = join(root, "tables");
  mkdirSync(dir, { recursive: true });
  const file = join(dir, "schedule.csv");
  // As a Russian spreadsheet program saves it: semicolons, Windows-1251, CR LF.
  const text =
    "Дата;Начало;Конец;Тема;Место\r\n27.10.2026;09:00;10:30;Лекция по истории;Ауд. 214\r\n28.10.2026;11:00;12:00;Семинар;\r\n";
  writeFileSync(
    file,
    Buffer.from(
      [...text].map((ch) => {
        const code = ch.charCodeAt(0);
        if (code < 0x80) return code;
        if (code >= 0x410 && code <= 0x44f) return code - 0x410 + 0xc0;
        throw new Error(`no Windows-1251 byte for ${ch} in this test`);
      }),
    ),
  );
  await click("nav button", "Импорт и экспорт");
  await click('[role="tab"]', "Из файла");
  await click('[data-file-kind="csv"]');
  await pickInChooser("Открыть файл", file, env, pid);
  await waitUntil(async () => (await pageText()).includes("Будет добавлено: 2 события"), 15000, "the wizard's preview");
  const shown = await pageText();
  assert.ok(shown.includes("Лекция по истории"), shown);
  assert.ok(shown.includes("Ауд. 214"), shown);
  await click("button", "Импортировать 2 события");
  await waitUntil(
    async () => (await select("SELECT COUNT(*) AS n FROM events WHERE title = 'Семинар'"))[0].n === 1,
    15000,
    "the commit in trelvik.db",
  );
  // With schedules there, the target is the first of them (the sample's).
  const [schedule] = await select("SELECT id, name FROM schedules ORDER BY position LIMIT 1");
  assert.equal(schedule.name, "Обучение");
  const rows = await select(
    `SELECT title, start, end, location, source_key FROM events WHERE schedule_id = '${schedule.id}' AND source_key IS NOT NULL ORDER BY start`,
  );
  assert.deepEqual(rows, [
    {
      title: "Лекция по истории",
      start: "2026-10-27T09:00",
      end: "2026-10-27T10:30",
      location: "Ауд. 214",
      source_key: "c:лекция по истории|2026-10-27T09:00|2026-10-27T10:30|ауд. 214",
    },
    {
      title: "Семинар",
      start: "2026-10-28T11:00",
      end: "2026-10-28T12:00",
      location: "",
      source_key: "c:семинар|2026-10-28T11:00|2026-10-28T12:00|",
    },
  ]);
  // The wizard moved on to the week of the first event.
  assert.equal(await s.execute("return document.body.innerText.includes('Будет добавлено')"), false);
});

test("the calendar export is written to the path chosen in the save dialog", async () => {
  await click("nav button", "Импорт и экспорт");
  await click('[role="tab"]', "Экспорт");
  await click("button", "Календарь .ics");
  const target = join(root, "export", "my calendar.ics");
  mkdirSync(join(root, "export"), { recursive: true });
  await pickInChooser("Сохранить файл", target, env, pid, { save: true });
  await waitUntil(async () => (await pageText()).includes(`Сохранено: ${target}`), 15000, "the saved note");
  const ics = readFileSync(target, "utf8");
  assert.match(ics, /^BEGIN:VCALENDAR\r\nVERSION:2\.0\r\n/);
  assert.ok(ics.includes("SUMMARY:Лекция по истории\r\n"), ics.slice(0, 400));
  assert.ok(ics.includes("DTSTART:20261027T090000\r\n"));
  assert.ok(ics.endsWith("END:VCALENDAR\r\n"));
  // A new file, made as the person's other programs make theirs.
  assert.equal((statSync(target).mode & 0o777).toString(8), "644");
});

test("an .xlsx picked in the file panel is read in the worker and imported into trelvik.db", async () => {
  const dir = join(root, "tables");
  mkdirSync(dir, { recursive: true });
  const file = join(dir, "pairs.xlsx");
  const sheet = XLSX.utils.aoa_to_sheet([
    ["Дата", "Начало", "Конец", "Тема"],
    [46322, 0.375, 0.4375, "Лекция из таблицы"],
  ]);
  sheet.A2.z = "dd.mm.yyyy";
  sheet.B2.z = "h:mm";
  sheet.C2.z = "h:mm";
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, "Пары");
  writeFileSync(file, XLSX.write(book, { type: "buffer", bookType: "xlsx" }));

  await click("nav button", "Импорт и экспорт");
  await click('[role="tab"]', "Из файла");
  await click('[data-file-kind="xlsx"]');
  await pickInChooser("Открыть файл", file, env, pid);
  await waitUntil(
    async () => (await pageText()).includes("Будет добавлено: 1 событие"),
    20000,
    "the wizard's preview",
  ).catch(async (failure) => assert.fail(`${failure.message}; the page shows: ${await pageText()}`));
  await click("button", "Импортировать 1 событие");
  await waitUntil(
    async () => (await select("SELECT COUNT(*) AS n FROM events WHERE title = 'Лекция из таблицы'"))[0].n === 1,
    15000,
    "the commit in trelvik.db",
  );
  const [row] = await select("SELECT start, end FROM events WHERE title = 'Лекция из таблицы'");
  assert.deepEqual(row, { start: "2026-10-27T09:00", end: "2026-10-27T10:30" });
});

test("a damaged .xls that the reader never finishes ends in the error text, and the page answers meanwhile", async () => {
  const file = join(root, "tables", "damaged.xls");
  copyFileSync(new URL("../../../web/fuzz/found/spreadsheet-hang.xls", import.meta.url), file);
  await click("nav button", "Импорт и экспорт");
  await click('[role="tab"]', "Из файла");
  await click('[data-file-kind="xlsx"]');
  await pickInChooser("Открыть файл", file, env, pid);
  // The page runs scripts while the worker reads: the busy text is seen.
  await waitUntil(async () => (await pageText()).includes("Читаем файл…"), 10000, "the busy text");
  await waitUntil(
    async () => (await pageText()).includes("Файл читался слишком долго"),
    40000,
    "the time limit's error text",
  );
  await waitUntil(async () => !(await pageText()).includes("Читаем файл…"), 5000, "the panel back to its hint");
});
