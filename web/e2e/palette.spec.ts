// The command palette in the built page, in both languages: Ctrl+K opens it,
// an event is found by its location and opens in the editor on the Week
// view, and a note chosen while the notes screen shows becomes the open one.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { storedEvent, withApp } from "./flowsFixture";

process.env.TZ = "Europe/Moscow";

const texts = {
  ru: { search: "Поиск и команды", empty: "Ничего не нашлось", week: "Неделя" },
  en: { search: "Search and commands", empty: "Nothing found", week: "Week" },
};

const events = [
  storedEvent({
    id: "seminar",
    title: "Семинар",
    location: "Корпус Б, ауд. 214",
    start: "2026-03-06T14:00",
    end: "2026-03-06T15:30",
  }),
  storedEvent({ id: "other", title: "Прочее", start: "2026-03-05T09:00", end: "2026-03-05T10:00" }),
];
const doc = (text: string) =>
  JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });
const notes = [
  {
    id: "n1",
    title: "Первый",
    scheduleId: null,
    content: doc("один"),
    createdAt: "2026-03-01T00:00:00.000Z",
    updatedAt: "2026-03-03T00:00:00.000Z",
  },
  {
    id: "n2",
    title: "Второй",
    scheduleId: null,
    content: doc("про семинары"),
    createdAt: "2026-03-01T00:00:00.000Z",
    updatedAt: "2026-03-02T00:00:00.000Z",
  },
];

for (const lang of ["ru", "en"] as const) {
  const t = texts[lang];
  describe(`the command palette (${lang})`, () => {
    it("opens with Ctrl+K, finds an event by its location and opens it on the Week view", async () => {
      await withApp({ lang, events }, async (app) => {
        const { page } = app;
        await page.keyboard.press("Control+KeyK");
        const box = page.getByRole("textbox", { name: t.search });
        await box.waitFor();
        assert.ok(await box.evaluate((el) => el === document.activeElement));
        await box.fill("ауд. 214");
        const options = page.getByRole("option");
        await options.first().waitFor();
        assert.deepEqual(await options.evaluateAll((els) => els.map((e) => e.getAttribute("data-item"))), [
          "ev:seminar",
        ]);
        await page.keyboard.press("Enter");
        await page.getByRole("dialog", { name: t.search }).waitFor({ state: "detached" });
        // The editor opened on the occurrence, over the Week view on its week.
        assert.equal(
          await page.getByRole("textbox", { name: lang === "ru" ? "Название" : "Title" }).inputValue(),
          "Семинар",
        );
        assert.equal(await page.locator('aside nav [aria-current="page"]').innerText(), `${t.week}\n2`);

        // Nothing found is said so; Ctrl+K closes the palette from its own field.
        await page.keyboard.press("Escape");
        await page.keyboard.press("Control+KeyK");
        await box.fill("qqqqqq");
        await page.getByText(t.empty).waitFor();
        await page.keyboard.press("Control+KeyK");
        await page.getByRole("dialog", { name: t.search }).waitFor({ state: "detached" });
      });
    });

    it("switches the notes screen to the note chosen while it shows", async () => {
      await withApp({ lang, view: "notes", notes }, async (app) => {
        const { page } = app;
        const prose = page.locator(".note-prose");
        await prose.filter({ hasText: "один" }).waitFor();
        await page.keyboard.press("Control+KeyK");
        await page.getByRole("textbox", { name: t.search }).fill("семинар");
        await page.locator('[data-item="nt:n2"]').click();
        await prose.filter({ hasText: "про семинары" }).waitFor();
        assert.equal(await page.evaluate(() => localStorage.getItem("trelvik.note")), "n2");
      });
    });
  });
}
