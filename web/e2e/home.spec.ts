// The home screen in the built page at a fixed clock, in both languages: the
// current event with its minutes left, the week's done share and the free
// slots of the coming days.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { NOW, storedEvent, withApp } from "./flowsFixture";

process.env.TZ = "Europe/Moscow";

const texts = {
  ru: {
    greeting: "Доброе утро",
    now: "Сейчас",
    untilEnd: "До конца",
    left: "1 ч",
    week: "Эта неделя",
    done: "17% пройдено",
    free: "Свободные окна",
    today: "Сегодня",
  },
  en: {
    greeting: "Good morning",
    now: "Now",
    untilEnd: "Until the end",
    left: "1 h",
    week: "This week",
    done: "17% done",
    free: "Free slots",
    today: "Today",
  },
};

// Wednesday 4 March 2026 at 10:00 (the fixture clock): Monday done, Tuesday missed, one event on now, three ahead.
const events = [
  storedEvent({
    id: "mon",
    title: "Понедельник",
    start: "2026-03-02T10:00",
    end: "2026-03-02T11:00",
    done: ["2026-03-02"],
  }),
  storedEvent({ id: "tue", title: "Вторник", start: "2026-03-03T10:00", end: "2026-03-03T11:00" }),
  storedEvent({
    id: "now",
    title: "Семинар",
    location: "ауд. 214",
    start: "2026-03-04T10:00",
    end: "2026-03-04T11:00",
  }),
  storedEvent({ id: "fri", title: "Пятница", start: "2026-03-06T09:00", end: "2026-03-06T19:00" }),
  storedEvent({ id: "day", title: "Долгий день", start: "2026-03-04T12:00", end: "2026-03-04T19:00" }),
  storedEvent({ id: "thu", title: "Четверг", start: "2026-03-05T09:00", end: "2026-03-05T10:30" }),
];

for (const lang of ["ru", "en"] as const) {
  const t = texts[lang];
  describe(`the home screen (${lang})`, () => {
    it("shows the current event, the week's share done and the free slots", async () => {
      await withApp({ lang, view: "home", events, settings: { weekStart: 1 } }, async (app) => {
        const { page } = app;
        const hero = page.locator('[data-hero="current"]');
        await hero.waitFor();
        assert.equal(await page.locator("h1").first().innerText(), t.greeting);
        assert.equal(await hero.locator("[data-minutes-left]").innerText(), t.left);
        assert.ok((await hero.innerText()).includes("Семинар"));
        assert.ok((await hero.innerText()).includes(t.untilEnd));

        // Done 1 of 6 this week (Monday); Tuesday is missed, the other four are still to come.
        const week = page.getByRole("region", { name: t.week });
        assert.ok((await week.innerText()).includes(t.done), await week.innerText());

        // Free hours from now: today 11:00–12:00, Thursday from 10:30 on; Friday is full.
        const free = page.getByRole("region", { name: t.free });
        const slots = await free
          .locator("[data-slot]")
          .evaluateAll((els) => els.map((e) => (e as HTMLElement).innerText.split("\n")[0]));
        assert.deepEqual(slots.slice(0, 2), [
          `${t.today} · 11:00`,
          lang === "ru" ? "Чт, 5 Мар. · 10:30" : "Th, 5 Mar · 10:30",
        ]);
        assert.deepEqual(app.errors, []);
      });
    });
  });
}

describe("a free focus session", () => {
  it("takes the name of the language the page is in, not the one it was started in", async () => {
    await withApp({ lang: "en", view: "home", events: [] }, async (app) => {
      const { page } = app;
      const now = new Date(NOW).getTime();
      // Started on the Russian page, as browser storage keeps it.
      await page.evaluate((session) => localStorage.setItem("trelvik.focus", JSON.stringify(session)), {
        eventKey: "free",
        eventTitle: "Свободный помодоро",
        eventEnd: now + 43_200_000,
        phase: "work",
        phaseStart: now,
        phaseEnd: now + 25 * 60_000,
        pausedLeft: null,
        round: 1,
      });
      await page.reload();
      const card = page.getByRole("region", { name: "Focus" });
      await card.getByText("Free pomodoro").waitFor();
      assert.ok(!(await card.innerText()).includes("Свободный"), await card.innerText());
    });
  });
});
