// Creating, editing, deleting and copying events through the editor and the
// event flows, in the main window on the browser's preview data.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { dialog, standardEvents, storedEvent, withApp, type App } from "./flowsFixture";

async function eventsOf(app: App) {
  return (await app.stored()).events;
}

/** Waits until the stored events satisfy the check, and answers them. */
async function storedWhen(app: App, check: (events: Awaited<ReturnType<typeof eventsOf>>) => boolean) {
  let events = await eventsOf(app);
  for (let i = 0; i < 50 && !check(events); i++) {
    await app.page.waitForTimeout(50);
    events = await eventsOf(app);
  }
  assert.ok(check(events), `stored events: ${JSON.stringify(events.map((e) => [e.title, e.start, e.exceptions]))}`);
  return events;
}

/** Waits until the keyboard focus is in the editor again (after a time picker closed), so keys typed next reach its form. */
async function focusBackInEditor(app: App) {
  await app.page.waitForFunction(
    () => document.querySelector('[role="dialog"]')?.contains(document.activeElement) === true,
  );
}

/** Types a time into the picker named `label` and waits until the picker has closed and given the focus back to its trigger. */
async function setTime(app: App, label: string, typed: string) {
  await app.page.getByRole("button", { name: label, exact: true }).click();
  const box = app.page.getByRole("textbox", { name: label, exact: true });
  await box.fill(typed);
  await box.press("Enter");
  // The focus comes back a task after the popup has gone; another picker
  // opened before that loses the focus to this trigger and closes again.
  await app.page.waitForFunction(
    (name) =>
      document.activeElement?.tagName === "BUTTON" && document.activeElement.getAttribute("aria-label") === name,
    label,
  );
}

describe("creating an event", () => {
  it("opens at the next half hour, saves with Ctrl+Enter and shows the event today", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      await page.getByRole("button", { name: "Новое событие" }).first().click();
      const editor = dialog(page, "Новое событие");
      await editor.waitFor();
      assert.equal(await page.getByRole("button", { name: "Начало", exact: true }).innerText(), "10:30");
      assert.equal(await page.getByRole("button", { name: "Конец", exact: true }).innerText(), "11:30");
      await page.getByRole("textbox", { name: "Название" }).fill("  Зачёт  ");
      await page.keyboard.press("Control+Enter");
      await editor.waitFor({ state: "detached" });
      const events = await storedWhen(app, (list) => list.length === 3);
      assert.deepEqual(
        events.filter((e) => e.title === "Зачёт").map((e) => [e.start, e.end, e.scheduleId]),
        [["2026-03-04T10:30", "2026-03-04T11:30", "s1"]],
      );
      await page.getByText("Зачёт").first().waitFor();
    });
  });

  it("keeps every key typed right after the shortcut, also on the first opening", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      // No wait between the shortcut and the keys: the editor's module is not loaded yet.
      await page.keyboard.press("Control+KeyN");
      await page.keyboard.type("Quick note");
      await dialog(page, "Новое событие").waitFor();
      const title = page.getByRole("textbox", { name: "Название" });
      await page.waitForFunction(
        () => (document.activeElement as HTMLInputElement | null)?.getAttribute("aria-label") === "Название",
      );
      await page.keyboard.type("s");
      assert.equal(await title.inputValue(), "Quick notes");
      await page.getByRole("button", { name: "Отмена" }).click();
      await dialog(page, "Новое событие").waitFor({ state: "detached" });
      // The palette's search takes them the same way.
      await page.keyboard.press("Control+KeyK");
      await page.keyboard.type("set");
      const search = page.getByRole("dialog").getByRole("textbox");
      await search.waitFor();
      assert.equal(await search.inputValue(), "set");
    });
  });

  it("saves with Ctrl+Enter and closes with Esc after «Ещё поля» took the focus with it", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      const editor = dialog(page, "Новое событие");
      const revealMore = async (title: string) => {
        await page.keyboard.press("Control+KeyN");
        await page.getByRole("textbox", { name: "Название" }).fill(title);
        await page.getByRole("button", { name: "Ещё поля" }).click();
        await page.getByRole("textbox", { name: "Теги" }).waitFor();
        // The pressed button is gone, and the focus with it: no field of the form holds it.
        assert.equal(
          await page.evaluate(() => document.activeElement?.closest("input, textarea, button") ?? null),
          null,
        );
      };
      await revealMore("Зачёт");
      await page.keyboard.press("Control+Enter");
      await editor.waitFor({ state: "detached" });
      await storedWhen(app, (list) => list.some((e) => e.title === "Зачёт"));

      await revealMore("Черновик");
      await page.keyboard.press("Escape");
      await editor.waitFor({ state: "detached" });
      assert.deepEqual((await eventsOf(app)).map((e) => e.title).sort(), ["Встреча", "Зачёт", "Лекция"]);
    });
  });

  it("checks a series' first real occurrence for overlaps, not the day it starts on", async () => {
    const events = [
      ...standardEvents,
      storedEvent({ id: "fri", title: "Стендап", start: "2026-03-06T10:00", end: "2026-03-06T11:00" }),
      storedEvent({ id: "sat", title: "Субботник", start: "2026-03-07T11:00", end: "2026-03-07T12:00" }),
    ];
    await withApp({ events }, async (app) => {
      const { page } = app;
      const notice = () =>
        page.evaluate(
          () =>
            [...document.querySelectorAll('[role="dialog"] p')]
              .map((p) => p.textContent ?? "")
              .find((t) => t.startsWith("Пересекается")) ?? null,
        );
      const day = (name: string) => page.getByRole("button", { name, exact: true });
      await page.keyboard.press("Control+KeyN");
      await page.getByRole("textbox", { name: "Название" }).fill("Планёрка");
      await page.getByRole("button", { name: "Дата", exact: true }).click();
      await page.locator('[data-day="2026-03-06"]').click();
      await page.waitForFunction(() => !document.querySelector('[role="grid"]'));
      // 10:30–11:30 on Friday, one-off.
      assert.equal(await notice(), "Пересекается с «Стендап» 10:00–11:00");
      await page.getByRole("radio", { name: "По дням недели" }).click();
      await day("Пт").click();
      await day("Вс").click();
      // Sundays only: the first occurrence is on the 8th, a free day.
      assert.equal(await notice(), null);
      await day("Вс").click();
      await day("Сб").click();
      assert.equal(await notice(), "Пересекается с «Субботник» 11:00–12:00");
      await page.keyboard.press("Control+Enter");
      await dialog(page, "Новое событие").waitFor({ state: "detached" });
      const saved = await storedWhen(app, (list) => list.some((e) => e.title === "Планёрка"));
      assert.deepEqual(saved.find((e) => e.title === "Планёрка")?.recurrence, {
        kind: "weekly",
        days: [6],
        interval: 1,
      });
    });
  });

  it("builds a new form for a second new event", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      await page.keyboard.press("Control+KeyN");
      await page.getByRole("textbox", { name: "Название" }).fill("Черновик");
      await page.getByRole("button", { name: "Отмена" }).click();
      await dialog(page, "Новое событие").waitFor({ state: "detached" });
      await page.keyboard.press("Control+KeyN");
      await dialog(page, "Новое событие").waitFor();
      assert.equal(await page.getByRole("textbox", { name: "Название" }).inputValue(), "");
    });
  });

  for (const [lang, title, newEvent, create, needTitle, needSchedule] of [
    ["ru", "Название", "Новое событие", "Создать", "Нужно название", "Сначала создайте расписание"],
    ["en", "Title", "New event", "Create", "A title is required", "Create a schedule first"],
  ] as const) {
    it(`shows the validation messages only after a save was tried (${lang})`, async () => {
      await withApp({ lang }, async (app) => {
        const { page } = app;
        await page.keyboard.press("Control+KeyN");
        await dialog(page, newEvent).waitFor();
        assert.equal(await page.getByRole("alert").count(), 0);
        await page.getByRole("textbox", { name: title }).fill("   ");
        await page.getByRole("button", { name: create }).click();
        assert.equal(await page.getByRole("alert").innerText(), needTitle);
        assert.equal((await eventsOf(app)).length, 2);
      });
      await withApp({ lang, schedules: [], events: [] }, async (app) => {
        const { page } = app;
        await page.keyboard.press("Control+KeyN");
        await page.getByRole("textbox", { name: title }).fill("Titled");
        await page.keyboard.press("Control+Enter");
        assert.equal(await page.getByRole("alert").innerText(), needSchedule);
        assert.equal(await dialog(page, newEvent).count(), 1);
        assert.deepEqual(await eventsOf(app), []);
      });
    });
  }
});

describe("editing a series", () => {
  it("«Только это» leaves an exception in the series and a separate event", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      await page.locator('[data-occurrence="series:2026-03-04"]').click();
      await dialog(page, "Событие").waitFor();
      await setTime(app, "Начало", "1400");
      await setTime(app, "Конец", "15:30");
      await page.getByRole("button", { name: "Сохранить", exact: true }).click();
      await page.getByRole("button", { name: "Только это" }).click();
      const events = await storedWhen(app, (list) => list.length === 3);
      const series = events.find((e) => e.id === "series")!;
      assert.deepEqual([series.start, series.exceptions], ["2026-03-02T12:00", ["2026-03-04"]]);
      const single = events.find((e) => e.id !== "series" && e.title === "Лекция")!;
      assert.deepEqual(
        [single.start, single.end, single.recurrence],
        ["2026-03-04T14:00", "2026-03-04T15:30", { kind: "none" }],
      );
    });
  });

  it("«Всю серию» moves every occurrence; cancelling keeps the editor open and writes nothing", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      await page.locator('[data-occurrence="series:2026-03-04"]').click();
      await dialog(page, "Событие").waitFor();
      await setTime(app, "Начало", "9");
      await page.keyboard.press("Control+Enter");
      await dialog(page, "Повторяющееся событие").getByRole("button", { name: "Отмена" }).click();
      await dialog(page, "Событие").waitFor();
      assert.equal((await eventsOf(app)).find((e) => e.id === "series")!.start, "2026-03-02T12:00");
      // The keyboard focus is back in the editor, so the same keys save again.
      await focusBackInEditor(app);
      await page.keyboard.press("Control+Enter");
      await dialog(page, "Повторяющееся событие").getByRole("button", { name: "Всю серию" }).click();
      await dialog(page, "Событие").waitFor({ state: "detached" });
      const events = await storedWhen(app, (list) => list.find((e) => e.id === "series")!.start === "2026-03-02T09:00");
      assert.deepEqual(
        events.map((e) => [e.id, e.end, e.exceptions]),
        [
          ["series", "2026-03-02T13:00", []],
          ["one", "2026-03-04T16:00", []],
        ],
      );
    });
  });

  it("saving only the done mark of an occurrence asks nothing", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      await page.locator('[data-occurrence="series:2026-03-04"]').click();
      await page.getByRole("switch", { name: "Пройдено" }).click();
      await page.keyboard.press("Control+Enter");
      await dialog(page, "Событие").waitFor({ state: "detached" });
      assert.equal(await page.getByRole("button", { name: "Всю серию" }).count(), 0);
      await storedWhen(app, (list) => list.find((e) => e.id === "series")!.done.join() === "2026-03-04");
    });
  });

  it("keeps the span of an event that runs over several days", async () => {
    const long = storedEvent({ id: "long", title: "Выезд", start: "2026-03-04T09:00", end: "2026-03-06T18:00" });
    await withApp({ events: [long] }, async (app) => {
      const { page } = app;
      await page.locator('[data-occurrence="long:2026-03-04"]').click();
      await page.getByRole("textbox", { name: "Название" }).fill("Выезд на базу");
      await page.keyboard.press("Control+Enter");
      const [saved] = await storedWhen(app, (list) => list[0].title === "Выезд на базу");
      assert.deepEqual([saved.start, saved.end], ["2026-03-04T09:00", "2026-03-06T18:00"]);
    });
  });
});

describe("deleting", () => {
  it("asks, deletes, and the snackbar's undo brings the event back", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      await page.locator('[data-occurrence="one:2026-03-04"]').click();
      await page.getByRole("button", { name: "Удалить" }).click();
      const confirm = dialog(page, "Удалить событие?");
      await confirm.getByText("«Встреча» будет удалено без возможности восстановления.").waitFor();
      await confirm.getByRole("button", { name: "Удалить" }).click();
      await storedWhen(app, (list) => !list.some((e) => e.id === "one"));
      await page.getByText("Удалено").waitFor();
      await page.getByRole("button", { name: "Отменить" }).click();
      await storedWhen(app, (list) => list.some((e) => e.id === "one"));
      await page.locator('[data-occurrence="one:2026-03-04"]').waitFor();
    });
  });
});

describe("copying a week", () => {
  it("copies the one-off events to the next week, moves there, and copies nothing twice", async () => {
    await withApp({ view: "week" }, async (app) => {
      const { page } = app;
      const copy = page.getByRole("button", { name: "Скопировать на следующую неделю" });
      await copy.click();
      await page.getByText("Скопировано: 1 событие · повторяющихся пропущено: 1 — они и так повторятся").waitFor();
      const events = await storedWhen(app, (list) => list.length === 3);
      assert.deepEqual(
        events.filter((e) => e.title === "Встреча").map((e) => e.start),
        ["2026-03-04T15:00", "2026-03-11T15:00"],
      );
      // The screen went to the next week; back to the copied one and again.
      await page.keyboard.press("ArrowLeft");
      await copy.click();
      await page
        .getByText("На этой неделе нечего копировать · повторяющихся пропущено: 1 — они и так повторятся")
        .waitFor();
      assert.equal((await eventsOf(app)).length, 3);
    });
  });
});

describe("selection", () => {
  it("Ctrl+click selects in the week, Escape clears, and «+1 день» moves a series day on its own", async () => {
    await withApp({ view: "week" }, async (app) => {
      const { page } = app;
      const bar = page.getByRole("toolbar");
      await page.locator('[data-occurrence="series:2026-03-04"]').click({ modifiers: ["Control"] });
      await bar.getByText("Выбрано: 1 событие").waitFor();
      await page.keyboard.press("Escape");
      await bar.waitFor({ state: "detached" });
      await page.locator('[data-occurrence="series:2026-03-04"]').click({ modifiers: ["Control"] });
      await page.locator('[data-occurrence="one:2026-03-04"]').click({ modifiers: ["Control"] });
      await bar.getByText("Выбрано: 2 события").waitFor();
      await bar.getByRole("button", { name: "+1 день" }).click();
      await bar.waitFor({ state: "detached" });
      const events = await storedWhen(app, (list) => list.length === 3);
      assert.deepEqual(events.find((e) => e.id === "series")!.exceptions, ["2026-03-04"]);
      assert.equal(events.find((e) => e.id === "one")!.start, "2026-03-05T15:00");
      assert.equal(events.find((e) => e.title === "Лекция" && e.id !== "series")!.start, "2026-03-05T12:00");
      // One step: a single undo takes both back.
      await page.keyboard.press("Control+KeyZ");
      await page.getByText("Отменено: действие с несколькими событиями").waitFor();
      await storedWhen(
        app,
        (list) => list.length === 2 && list.find((e) => e.id === "one")!.start === "2026-03-04T15:00",
      );
    });
  });
});
