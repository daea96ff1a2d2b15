// Importing a pasted table and a calendar file in the main window on the
// browser's preview data: the preview, the commit into the store and the
// week it opens, and a second import that adds nothing.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { withApp, type App } from "./flowsFixture";

const TABLE =
  "Дата\tНачало\tКонец\tТема\tМесто\n05.03.2026\t09:00\t10:30\tКоллоквиум\tАуд. 214\n06.03.2026\t11:00\t12:00\tСеминар\t";

async function pasteTable(app: App, text: string) {
  const box = app.page.getByRole("textbox", { name: "Вставить таблицу" });
  await box.waitFor();
  await box.fill(text);
  await app.page.getByRole("button", { name: "Разобрать" }).click();
}

describe("importing a pasted table", () => {
  // The week opened after the import may still be loading when the screen is
  // chosen again; the screen must start from its tabs all the same.
  it("previews, imports into the first schedule, opens the week, and adds nothing the second time", async () => {
    await withApp({ view: "import", events: [] }, async (app) => {
      const { page } = app;
      await pasteTable(app, TABLE);
      await page.getByText("Будет добавлено: 2 события").waitFor();
      assert.ok(await page.getByRole("list").getByText("Коллоквиум").isVisible());
      await page.getByRole("button", { name: "Импортировать 2 события" }).click();
      await page.getByText("Добавлено 2 события").waitFor();
      assert.equal(
        await page
          .locator('nav button[aria-current="page"]')
          .innerText()
          .then((t) => t.trim().split("\n")[0]),
        "Неделя",
      );
      const stored = (await app.stored()).events.map((e) => [e.title, e.start, e.end]);
      assert.deepEqual(stored, [
        ["Коллоквиум", "2026-03-05T09:00", "2026-03-05T10:30"],
        ["Семинар", "2026-03-06T11:00", "2026-03-06T12:00"],
      ]);

      // Back on the screen: the tabs again, not the wizard of the first import.
      await page.locator("nav button", { hasText: "Импорт и экспорт" }).click();
      await pasteTable(app, TABLE);
      await page.getByText("2 повтора пропущено").waitFor();
      assert.equal(await page.getByRole("button", { name: "Импортировать 0 событий" }).isDisabled(), true);
    });
  });

  it("reads a calendar file chosen in the browser's file input", async () => {
    await withApp({ view: "import", events: [] }, async (app) => {
      const { page } = app;
      await page.getByRole("tab", { name: "Из файла" }).click();
      const chooser = page.waitForEvent("filechooser");
      await page.locator('[data-file-kind="ics"]').click();
      const ics = [
        "BEGIN:VCALENDAR",
        "X-WR-CALNAME:Пары",
        "BEGIN:VEVENT",
        "UID:u1",
        "DTSTART:20260305T090000",
        "DTEND:20260305T100000",
        "SUMMARY:Лекция",
        "RRULE:FREQ=WEEKLY;COUNT=3",
        "END:VEVENT",
        "END:VCALENDAR",
      ].join("\r\n");
      await (await chooser).setFiles({ name: "calendar.ics", mimeType: "text/calendar", buffer: Buffer.from(ics) });
      await page.getByText("Будет добавлено: 1 событие").waitFor();
      assert.ok(await page.getByText("Пары", { exact: true }).first().isVisible());
      await page.getByRole("button", { name: "Импортировать 1 событие" }).click();
      await page.getByText("Добавлено 1 событие").waitFor();
      const { schedules, events } = await app.stored();
      assert.equal(schedules.length, 2, "a new schedule for the calendar");
      assert.deepEqual(
        events.map((e) => [e.title, e.recurrence, e.sourceKey]),
        [["Лекция", { kind: "weekly", days: [4], interval: 1, until: "2026-03-19" }, "ics:u1"]],
      );
    });
  });
});
