// The free-time dialog and the Schedules, Links and Statistics screens in the
// main window on the browser's preview data, in both languages.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { dialog, withApp, type App } from "./flowsFixture";

const texts = {
  ru: {
    findFree: "Найти свободное время",
    freeTitle: "Свободное время",
    newEvent: "Новое событие",
    start: "Начало",
    end: "Конец",
    weekTitle: "2–8 марта 2026",
    rename: "Переименовать",
    blue: "Синий",
    more: "Ещё",
    delete: "Удалить",
    deleteTitle: "Удалить расписание?",
    deleteText: "«Учёба» и 2 события в нём будут удалены.",
    empty: "Пока ни одного расписания",
    addLink: "Добавить ссылку",
    address: "Адрес",
    save: "Сохранить",
    open: "Открыть",
    week: "Неделя",
    month: "Месяц",
    all: "Всё время",
    monthTitle: "Март 2026",
    allTitle: "2 мар. 2026 – 31 мар. 2026",
    events: "Событий",
  },
  en: {
    findFree: "Find free time",
    freeTitle: "Free time",
    newEvent: "New event",
    start: "Start",
    end: "End",
    weekTitle: "2–8 March 2026",
    rename: "Rename",
    blue: "Blue",
    more: "More",
    delete: "Delete",
    deleteTitle: "Delete schedule?",
    deleteText: "“Учёба” and its 2 events will be deleted.",
    empty: "No schedules yet",
    addLink: "Add link",
    address: "Address",
    save: "Save",
    open: "Open",
    week: "Week",
    month: "Month",
    all: "All time",
    monthTitle: "March 2026",
    allTitle: "2 Mar 2026 – 31 Mar 2026",
    events: "Events",
  },
} as const;

type Stored = Awaited<ReturnType<App["stored"]>> & {
  schedules: { id: string; name: string; color: string; icon: string }[];
  links: { title: string; url: string }[];
};

/** Waits until the stored data satisfies the check, and answers it. */
async function storedWhen(app: App, check: (data: Stored) => boolean): Promise<Stored> {
  await app.page.waitForFunction(
    (source) =>
      new Function("data", `return (${source})(data)`)(
        JSON.parse(localStorage.getItem("trelvik.preview-data") ?? "{}"),
      ) === true,
    check.toString(),
  );
  return (await app.stored()) as Stored;
}

const heading = (app: App) => app.page.locator("main header h1");
const subtitle = (app: App) => app.page.locator("main header p");

for (const lang of ["ru", "en"] as const) {
  const t = texts[lang];

  describe(`screens (${lang})`, () => {
    it("a free slot opens the editor on the Week view", async () => {
      await withApp({ lang, view: "week" }, async (app) => {
        const { page } = app;
        await page.getByRole("button", { name: t.findFree }).click();
        const free = dialog(page, t.freeTitle);
        // Just after 10:00 today, the next quarter hour is free until the lecture at 12:00.
        await free.locator("[data-free-slot]").first().click();
        await free.waitFor({ state: "detached" });
        await dialog(page, t.newEvent).waitFor();
        assert.equal(await page.getByRole("button", { name: t.start, exact: true }).innerText(), "10:15");
        assert.equal(await page.getByRole("button", { name: t.end, exact: true }).innerText(), "11:15");
        assert.equal(await heading(app).innerText(), t.weekTitle);
      });
    });

    it("renaming a schedule to spaces keeps its name", async () => {
      await withApp({ lang, view: "schedules" }, async (app) => {
        const { page } = app;
        await page.locator("[data-schedule-name]").dblclick();
        const box = page.getByRole("textbox", { name: t.rename });
        await box.fill("    ");
        await box.press("Enter");
        await page.locator("[data-schedule-name]", { hasText: "Учёба" }).waitFor();
        assert.equal((await app.stored()).schedules.length, 1);
        assert.equal(((await app.stored()) as Stored).schedules[0].name, "Учёба");
        // Typing past 80 characters is cut off.
        await page.locator("[data-schedule-name]").dblclick();
        await box.fill("");
        await box.pressSequentially("x".repeat(100));
        assert.equal((await box.inputValue()).length, 80);
        await box.press("Enter");
        await storedWhen(app, (d) => d.schedules[0].name === "x".repeat(80));
        // The menu's rename opens the same field, focused.
        await page.getByRole("button", { name: t.more, exact: true }).click();
        await page.getByRole("menuitem", { name: t.rename }).click();
        await page.keyboard.type("Спорт");
        await page.keyboard.press("Enter");
        await storedWhen(app, (d) => d.schedules[0].name === "Спорт");
      });
    });

    it("the icon button sets the colour and the icon, and the popover stays open", async () => {
      await withApp({ lang, view: "schedules" }, async (app) => {
        const { page } = app;
        await page.locator("[data-schedule] button").first().click();
        await page.getByRole("button", { name: t.blue, exact: true }).click();
        await page.getByRole("button", { name: "🎧", exact: true }).click();
        const data = await storedWhen(app, (d) => d.schedules[0].icon === "🎧");
        assert.equal(data.schedules[0].color, "#0090FF");
        assert.equal(
          await page.getByRole("button", { name: t.blue, exact: true }).getAttribute("aria-pressed"),
          "true",
        );
      });
    });

    it("deleting a schedule asks, removes its events, and undo brings them back", async () => {
      await withApp({ lang, view: "schedules" }, async (app) => {
        const { page } = app;
        await page.getByRole("button", { name: t.more, exact: true }).click();
        await page.getByRole("menuitem", { name: t.delete }).click();
        const question = dialog(page, t.deleteTitle);
        assert.match(await question.innerText(), new RegExp(t.deleteText.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")));
        await question.getByRole("button", { name: t.delete }).click();
        await page.getByText(t.empty).waitFor();
        await storedWhen(app, (d) => d.schedules.length === 0 && d.events.length === 0);
        await page.keyboard.press("Control+KeyZ");
        const back = await storedWhen(app, (d) => d.schedules.length === 1 && d.events.length === 2);
        assert.deepEqual(back.events.map((e) => e.id).sort(), ["one", "series"]);
        await page.locator("[data-schedule-name]", { hasText: "Учёба" }).waitFor();
      });
    });

    it("a link saved without a name is titled by its host", async () => {
      await withApp({ lang, view: "links" }, async (app) => {
        const { page } = app;
        await page.getByRole("button", { name: t.addLink }).first().click();
        await page.getByRole("textbox", { name: t.address }).fill("www.Example.org/docs");
        await page.keyboard.press("Enter");
        await page.getByRole("button", { name: `${t.open}: example.org` }).waitFor();
        const data = await storedWhen(app, (d) => d.links.length === 1);
        assert.deepEqual(
          data.links.map((l) => [l.title, l.url]),
          [["example.org", "https://www.Example.org/docs"]],
        );
      });
    });

    it("statistics switch between week, month and all time", async () => {
      await withApp({ lang, view: "stats" }, async (app) => {
        const { page } = app;
        const events = page.locator(`[data-stat-card="${t.events}"] [data-stat-value]`);
        assert.equal(await subtitle(app).innerText(), t.weekTitle);
        assert.equal(await events.innerText(), "3");
        await page.getByRole("radio", { name: t.month }).click();
        await page.locator("main header p", { hasText: t.monthTitle }).waitFor();
        assert.equal(await events.innerText(), "10");
        await page.getByRole("radio", { name: t.all }).click();
        await page.locator("main header p", { hasText: t.allTitle }).waitFor();
        assert.equal(await events.innerText(), "10");
        await page.getByRole("radio", { name: t.week }).click();
        await page.locator("main header p", { hasText: t.weekTitle }).waitFor();
      });
    });
  });
}
