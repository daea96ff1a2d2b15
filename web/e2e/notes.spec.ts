// The notes screen in the built page, in both languages: typing saves the
// note 600 ms after the last change (and at once when another note is
// chosen), and the Markdown export offers "<title>.md".
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { NOW, withApp, type App } from "./flowsFixture";

process.env.TZ = "Europe/Moscow";

type Lang = "ru" | "en";
const LANGS: Lang[] = ["ru", "en"];

const texts = {
  ru: {
    add: "Новый конспект",
    saved: "Сохранено",
    exportLabel: "Сохранить в Markdown",
    titlePh: "Название конспекта",
    untitled: "Без названия",
  },
  en: { add: "New note", saved: "Saved", exportLabel: "Save as Markdown", titlePh: "Note title", untitled: "Untitled" },
};

const stamp = "2026-03-01T00:00:00.000Z";
const doc = (text: string) =>
  JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });
const twoNotes = [
  {
    id: "n1",
    title: "Первый",
    scheduleId: "s1",
    content: doc("one"),
    createdAt: stamp,
    updatedAt: "2026-03-02T00:00:00.000Z",
  },
  { id: "n2", title: "Второй", scheduleId: null, content: doc("two"), createdAt: stamp, updatedAt: stamp },
];

async function noteOf(app: App, id: string) {
  return (await app.stored()).notes.find((n) => n.id === id);
}

/** From here the page's clock moves only when the test moves it (after the screen's module has loaded: Suspense waits on timers). */
async function paused(page: Page) {
  // The clock started at NOW: half an hour on, no load however slow has run it past, and the
  // jump fires each timer due by then once. A moment read from the page first could be passed
  // by the time the pause reached it.
  await page.clock.pauseAt(new Date(new Date(NOW).getTime() + 30 * 60_000));
}

for (const lang of LANGS) {
  const t = texts[lang];
  describe(`notes (${lang})`, () => {
    it("saves typing 600 ms after the last key, and at once when another note is chosen", async () => {
      await withApp({ lang, view: "notes", notes: twoNotes }, async (app) => {
        const { page } = app;
        const prose = page.locator(".note-prose");
        await prose.waitFor();
        await paused(page);
        assert.equal(await prose.innerText(), "one");
        await prose.click();
        await page.keyboard.press("End");
        await page.keyboard.type(" два");
        await page.clock.runFor(500);
        assert.equal((await noteOf(app, "n1"))?.content, doc("one"), "written before 600 ms");
        await page.clock.runFor(150);
        await page.waitForFunction(
          () => document.querySelector("[data-note-status]")?.getAttribute("data-note-status") === "saved",
        );
        assert.equal((await noteOf(app, "n1"))?.content, doc("one два"));
        assert.ok((await page.locator("[data-note-status]").innerText()).includes(t.saved));

        // A change and, at once, another note: written without waiting for the timer.
        await page.getByRole("textbox", { name: t.titlePh }).fill("Первый и лучший");
        await page.locator('[data-note="n2"]').click();
        await prose.filter({ hasText: "two" }).waitFor();
        await page.waitForFunction(
          () =>
            JSON.parse(localStorage.getItem("trelvik.preview-data") ?? "{}").notes?.find(
              (n: { id: string }) => n.id === "n1",
            )?.title === "Первый и лучший",
        );
        assert.equal(await page.evaluate(() => localStorage.getItem("trelvik.note")), "n2");
      });
    });

    it("exports the note as Markdown under its title", async () => {
      await withApp({ lang, view: "notes", notes: [{ ...twoNotes[0], title: "План: неделя 1/2" }] }, async (app) => {
        const { page } = app;
        await page.locator(".note-prose").waitFor();
        const download = page.waitForEvent("download");
        await page.getByRole("button", { name: t.exportLabel }).click();
        const file = await download;
        assert.equal(file.suggestedFilename(), "План  неделя 1 2.md");
        const path = await file.path();
        const { readFile } = await import("node:fs/promises");
        assert.equal(await readFile(path, "utf8"), "# План: неделя 1/2\n\none\n");
      });
    });

    it("makes a new note first in the list and names an untitled one on export", async () => {
      await withApp({ lang, view: "notes" }, async (app) => {
        const { page } = app;
        await page.getByRole("button", { name: t.add }).click();
        await page.locator(".note-prose").click();
        await page.keyboard.type("Hello");
        const download = page.waitForEvent("download");
        await page.getByRole("button", { name: t.exportLabel }).click();
        assert.equal((await download).suggestedFilename(), `${t.untitled}.md`);
        const [note] = (await app.stored()).notes;
        assert.equal(note.title, "");
        assert.match(note.content, /Hello/);
        assert.deepEqual(app.errors, []);
      });
    });
  });
}
