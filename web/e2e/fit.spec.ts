// Names and figures are cut only where the space is really short, and a cut
// one shows whole in its tooltip: the main window at 1240×800 and 980×620 in
// both languages, on long-ish names a user would give.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { schedule, storedEvent, withApp } from "./flowsFixture";

const SCHEDULE = "Обучение новых сотрудников";
const LINK = "Учебный портал компании";
const SIZES = [
  [1240, 800],
  [980, 620],
] as const;

const texts = {
  ru: {
    newEvent: "Новое событие",
    more: "Ещё поля",
    all: "Всё время",
    tags: "Теги",
    hide: "Скрыть слой",
    remind: "Напоминание",
  },
  en: {
    newEvent: "New event",
    more: "More fields",
    all: "All time",
    tags: "Tags",
    hide: "Hide layer",
    remind: "Reminder",
  },
} as const;

// Five sessions of 4 h 10 min in the week of 4 March: "20 ч 50 мин" in all; two of them passed unmarked.
const events = [2, 3, 4, 5, 6].map((day) =>
  storedEvent({
    id: `e${day}`,
    title: "Разбор кейсов",
    start: `2026-03-0${day}T08:00`,
    end: `2026-03-0${day}T12:10`,
    tags: ["тренинг"],
  }),
);
const data = {
  schedules: [{ ...schedule, name: SCHEDULE }],
  events,
  links: [
    {
      id: "l1",
      title: LINK,
      url: "https://portal.example.com/courses",
      scheduleId: "s1",
      position: 0,
      createdAt: "2026-03-01T00:00:00.000Z",
    },
  ],
};

interface Fit {
  readonly text: string;
  /** Content wider than the box: the text is cut. */
  readonly cut: boolean;
}

/** Whether the element's text overflows its box, and its text. */
const fitOf = (page: Page, selector: string): Promise<Fit> =>
  page
    .locator(selector)
    .first()
    .evaluate((el) => ({ text: el.textContent ?? "", cut: el.scrollWidth > el.clientWidth }));

/** Lines a block of text takes. */
const linesOf = (page: Page, selector: string) =>
  page
    .locator(selector)
    .first()
    .evaluate((el) => {
      const range = document.createRange();
      range.selectNodeContents(el);
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    });

for (const lang of ["ru", "en"] as const) {
  const t = texts[lang];
  for (const size of SIZES) {
    describe(`texts fit at ${size[0]}×${size[1]} (${lang})`, () => {
      it("schedule cards, the sidebar's layers and the Links cards", async () => {
        await withApp({ lang, view: "schedules", ...data }, async (app) => {
          const { page } = app;
          await page.setViewportSize({ width: size[0], height: size[1] });
          const name = await fitOf(page, "[data-schedule-name]");
          assert.deepEqual(name, { text: SCHEDULE, cut: false });
          assert.equal(await page.locator("[data-schedule-name]").getAttribute("title"), SCHEDULE);
          // "пройдено 0 из 5 · 0% · 2 без отметки": its count never split from its words.
          const progress = "[data-schedule-progress]";
          assert.ok((await linesOf(page, progress)) <= 2, `${await page.locator(progress).innerText()} in more lines`);
          assert.equal(await linesOf(page, `${progress} span`), 1);

          // The sidebar is really short for this name: cut, and whole in the layer's tooltip.
          const row = page.locator("aside button[aria-pressed]").first();
          const layer = await fitOf(page, "[data-layer-name]");
          assert.equal(layer.text, SCHEDULE);
          // The eye shown on hover takes none of the name's room.
          const [nameRight, rowRight] = await row.evaluate((b) => [
            b.querySelector("[data-layer-name]")!.getBoundingClientRect().right,
            b.getBoundingClientRect().right - parseFloat(getComputedStyle(b).paddingRight),
          ]);
          assert.ok(rowRight - nameRight < 1, `the name ends ${rowRight - nameRight} px before the row's padding`);
          await row.hover();
          const tip = page.locator("[data-layer-tip]").first();
          await tip.waitFor();
          assert.equal(await tip.locator("span").first().innerText(), SCHEDULE);
          assert.match(await tip.innerText(), new RegExp(t.hide));

          await page.keyboard.press("5");
          await page.locator("[data-link]").waitFor();
          const card = page.locator("[data-link]");
          assert.deepEqual(await fitOf(page, "[data-link] span.truncate"), { text: LINK, cut: false });
          assert.equal(await card.locator("button").first().getAttribute("title"), LINK);
        });
      });

      it("Statistics' durations stay on one line", async () => {
        await withApp({ lang, view: "stats", ...data }, async (app) => {
          const { page } = app;
          await page.setViewportSize({ width: size[0], height: size[1] });
          const value = "[data-stat-card] [data-stat-value]";
          await page.locator(value).first().waitFor();
          const hours = await fitOf(page, value);
          assert.match(hours.text, lang === "ru" ? /^20 ч 50 мин$/ : /20/);
          assert.equal(hours.cut, false);
          assert.equal(await linesOf(page, value), 1);
          await page
            .getByRole("radio", { name: t.all })
            .or(page.getByRole("button", { name: t.all }))
            .first()
            .click();
          assert.equal(await linesOf(page, value), 1);
        });
      });

      it("the editor's place hint, reminder and tag suggestions", async () => {
        await withApp({ lang, view: "week", ...data }, async (app) => {
          const { page } = app;
          await page.setViewportSize({ width: size[0], height: size[1] });
          await page.keyboard.press("Control+n");
          const editor = page.getByRole("dialog", { name: t.newEvent });
          await editor.waitFor();
          // A placeholder overflows without changing scrollWidth: its drawn width against the box.
          const place = editor.getByRole("textbox").nth(1);
          const [placeholder, textWidth, room] = await place.evaluate((input: HTMLInputElement) => {
            const style = getComputedStyle(input);
            const ctx = document.createElement("canvas").getContext("2d")!;
            ctx.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
            const inner = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
            return [input.placeholder, ctx.measureText(input.placeholder).width, inner];
          });
          assert.ok(placeholder.length > 10, placeholder);
          assert.ok(textWidth <= room, `"${placeholder}" is ${textWidth} px in ${room} px`);
          const remind = await editor
            .getByRole("button", { name: t.remind })
            .locator("span.truncate")
            .evaluate((el) => ({ text: el.textContent ?? "", cut: el.scrollWidth > el.clientWidth }));
          assert.equal(remind.cut, false, remind.text);

          await editor.getByRole("button", { name: t.more }).click();
          const tags = editor.getByRole("textbox", { name: t.tags });
          await tags.focus();
          const list = page.getByRole("listbox", { name: t.tags });
          await list.waitFor();
          // Wholly inside the scrolling body, above the footer.
          const [listBottom, bodyBottom] = await list.evaluate(async (el) => {
            await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
            let body = el.parentElement!;
            while (getComputedStyle(body).overflowY !== "auto") body = body.parentElement!;
            return [el.getBoundingClientRect().bottom, body.getBoundingClientRect().bottom];
          });
          assert.ok(listBottom <= bodyBottom + 0.5, `the list ends at ${listBottom}, the body at ${bodyBottom}`);
          assert.equal(await list.getByRole("option").first().locator("span.truncate").innerText(), "#тренинг");
        });
      });
    });
  }
}
