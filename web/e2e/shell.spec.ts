// The main window's frame: the keyboard map, the sidebar, the error boundary
// and the keyboard use of the date and time pickers.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { dialog, pressInLayout, withApp } from "./flowsFixture";

const current = (page: Page) => page.locator('aside nav [aria-current="page"]').innerText();

async function currentView(page: Page): Promise<string> {
  return (await current(page)).replace(/\s*\d$/, "").trim();
}

describe("keyboard map", () => {
  for (const [lang, names] of [
    ["ru", ["Главная", "Сегодня", "Неделя", "Месяц", "Повестка", "Ссылки", "Статистика", "Конспекты"]],
    ["en", ["Home", "Today", "Week", "Month", "Agenda", "Links", "Stats", "Notes"]],
  ] as const) {
    it(`the digits 0 to 7 open the eight views (${lang})`, async () => {
      await withApp({ lang }, async ({ page }) => {
        for (let digit = 7; digit >= 0; digit--) {
          await page.keyboard.press(String(digit));
          assert.equal(await currentView(page), names[digit], `digit ${digit}`);
        }
      });
    });
  }

  it("T goes to today in a Russian layout and keeps a calendar view; the arrows move its period", async () => {
    await withApp({ view: "month" }, async ({ page }) => {
      const title = () => page.locator("main h1").first().innerText();
      const march = await title();
      await page.keyboard.press("ArrowRight");
      assert.notEqual(await title(), march);
      await pressInLayout(page, "KeyT", "е");
      assert.equal(await title(), march);
      assert.equal(await currentView(page), "Месяц");
      await page.keyboard.press("0");
      await pressInLayout(page, "KeyT", "е");
      assert.equal(await currentView(page), "Сегодня");
    });
  });

  it("keys typed into a field stay the field's", async () => {
    await withApp({}, async ({ page }) => {
      await page.keyboard.press("Control+KeyN");
      await page.getByRole("textbox", { name: "Название" }).pressSequentially("T25");
      assert.equal(await page.getByRole("textbox", { name: "Название" }).inputValue(), "T25");
      assert.equal(await currentView(page), "Сегодня");
    });
  });

  it("Ctrl+K toggles the palette, and Ctrl+N does nothing while it is open, also in a Russian layout", async () => {
    await withApp({}, async ({ page }) => {
      await pressInLayout(page, "KeyK", "л", { ctrl: true });
      await pressInLayout(page, "KeyN", "т", { ctrl: true });
      assert.equal(await dialog(page, "Новое событие").count(), 0);
      await pressInLayout(page, "KeyK", "л", { ctrl: true });
      await pressInLayout(page, "KeyN", "т", { ctrl: true });
      await dialog(page, "Новое событие").waitFor();
    });
  });

  it("Ctrl+Z undoes and Ctrl+Y redoes the last change, by physical key", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      const layer = page.locator("aside section").first().getByRole("button", { name: "Учёба" });
      await layer.click();
      assert.equal(await layer.getAttribute("aria-pressed"), "false");
      await pressInLayout(page, "KeyZ", "я", { ctrl: true });
      await page.getByText("Отменено: изменение расписания").waitFor();
      assert.equal(await layer.getAttribute("aria-pressed"), "true");
      await pressInLayout(page, "KeyY", "н", { ctrl: true });
      await page.getByText("Повторено: изменение расписания").waitFor();
      assert.equal(await layer.getAttribute("aria-pressed"), "false");
    });
  });
});

describe("sidebar", () => {
  it("counts the layers in two digits and hides a layer's events", async () => {
    await withApp({}, async ({ page }) => {
      await page.locator('[data-occurrence="one:2026-03-04"]').waitFor();
      assert.equal(await page.locator("aside h2").first().textContent(), "Слои01");
      await page.locator("aside section").first().getByRole("button", { name: "Учёба" }).click();
      await page.locator('[data-occurrence="one:2026-03-04"]').waitFor({ state: "detached" });
    });
  });
});

describe("error boundary", () => {
  it("shows «Экран не открылся» when a screen fails to load and goes back to Today", async () => {
    await withApp({ refuse: /\/assets\/WeekView-[\w-]+\.js$/ }, async ({ page }) => {
      await page.keyboard.press("2");
      await page.getByText("Экран не открылся").waitFor();
      // The frame keeps working meanwhile.
      assert.equal(await currentView(page), "Неделя");
      await page.getByRole("button", { name: "Вернуться на «Сегодня»" }).click();
      await page.locator('[data-occurrence="one:2026-03-04"]').waitFor();
      assert.equal(await currentView(page), "Сегодня");
    });
  });
});

describe("pickers by keyboard", () => {
  it("moves the calendar's focus with the arrows and pages, following into the next month", async () => {
    await withApp({}, async ({ page }) => {
      await page.locator('[data-occurrence="one:2026-03-04"]').click();
      await page.getByRole("button", { name: "Дата", exact: true }).click();
      const focused = () => page.evaluate(() => document.activeElement?.getAttribute("data-day"));
      assert.equal(await focused(), "2026-03-04");
      for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown"]) await page.keyboard.press(key);
      assert.equal(await focused(), "2026-04-01");
      await page.getByText("Апрель 2026").waitFor();
      await page.keyboard.press("PageUp");
      await page.keyboard.press("ArrowLeft");
      assert.equal(await focused(), "2026-02-28");
      await page.keyboard.press("Enter");
      const trigger = page.getByRole("button", { name: "Дата", exact: true });
      await page.waitForFunction(() => !document.querySelector('[role="grid"]'));
      assert.equal(await trigger.textContent(), "28 фев. 2026, сб");
    });
  });

  it("takes a typed time on Enter, ignores an impossible one, and picks a slot", async () => {
    await withApp({}, async ({ page }) => {
      await page.locator('[data-occurrence="one:2026-03-04"]').click();
      const start = page.getByRole("button", { name: "Начало", exact: true });
      await start.click();
      const box = page.getByRole("textbox", { name: "Начало", exact: true });
      await box.fill("25");
      assert.equal(await box.getAttribute("aria-invalid"), "true");
      await box.press("Enter");
      assert.equal(await start.innerText(), "15:00");
      await box.fill("0930");
      await box.press("Enter");
      await page.waitForFunction(() => !document.querySelector('[role="listbox"]'));
      assert.equal(await start.innerText(), "09:30");
      await page.getByRole("button", { name: "Конец", exact: true }).click();
      await page.locator('[data-time="11:45"]').click();
      assert.equal(await page.getByRole("button", { name: "Конец", exact: true }).innerText(), "11:45");
      await dialog(page, "Событие").getByText("2 ч 15 мин").waitFor();
    });
  });
});
