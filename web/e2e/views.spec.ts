// The Today, Week, Month and Agenda screens in the built page, at a fixed
// clock in a fixed zone, in both languages: countdowns, breaks, hidden-hour
// counters, overnight events, the drag arithmetic and the agenda's growth.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { storedEvent } from "./flowsFixture";
import { openPage, type OpenedPage } from "./harness";

// The browser takes its zone from the environment it is started in; each
// spec file runs in a process of its own and starts its own browser.
process.env.TZ = "Europe/Moscow";

/** Wednesday 4 March 2026, 10:15 in Moscow. */
const NOW = "2026-03-04T10:15:00+03:00";
const DAY = "2026-03-04";

type Lang = "ru" | "en";
const LANGS: Lang[] = ["ru", "en"];

interface EventSpec {
  id: string;
  title: string;
  start: string;
  end: string;
  allDay?: boolean;
}

function event(e: EventSpec) {
  return storedEvent({
    ...e,
    allDay: e.allDay ?? false,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
  });
}

/** Named one-off events from "HH:mm-HH:mm" on the day, or full "start/end" texts. */
function events(...spans: string[]): EventSpec[] {
  return spans.map((span, i) => {
    const name = String.fromCharCode(65 + i);
    const [start, end] = span.includes("/") ? span.split("/") : span.split("-").map((t) => `${DAY}T${t}`);
    return { id: name, title: `Event ${name}`, start, end };
  });
}

interface Open {
  lang: Lang;
  view: "today" | "week" | "month" | "agenda";
  list: EventSpec[];
  settings?: Record<string, unknown>;
}

/** The page with the data set stored, the clock installed at NOW and the view shown. */
async function open({ lang, view, list, settings = {} }: Open): Promise<OpenedPage> {
  const data = {
    schedules: [
      {
        id: "s1",
        name: "Study",
        color: "#3E63DD",
        icon: "📚",
        visible: true,
        position: 0,
        createdAt: "2026-01-01T00:00:00.000Z",
      },
    ],
    events: list.map(event),
    links: [],
    notes: [],
    settings: { language: lang, ...settings },
  };
  const p = await openPage({
    query: `view=${view}`,
    storage: { "trelvik.lang": lang, "trelvik.seeded": "1", "trelvik.preview-data": JSON.stringify(data) },
  });
  try {
    await p.page.clock.install({ time: new Date(NOW) });
    await p.page.reload({ waitUntil: "load" });
    await p.page.waitForSelector("h1", { timeout: 10_000 });
    // On Today the date stays at NOW, so a countdown reads the same second every run; the timers
    // and frames keep running (the day's rows are drawn in frames, which a paused clock holds back).
    if (view === "today") await p.page.clock.setFixedTime(new Date(NOW));
    return p;
  } catch (e) {
    await p.close();
    throw e;
  }
}

async function withView(options: Open, body: (page: Page) => Promise<void>): Promise<void> {
  const p = await open(options);
  try {
    await body(p.page);
    assert.deepEqual(p.errors, []);
  } finally {
    await p.close();
  }
}

const texts = (page: Page, selector: string) =>
  page.$$eval(selector, (els) => els.map((e) => (e.textContent ?? "").trim()));

/** Everything a dialog shows, its fields' values included. */
async function dialogText(page: Page): Promise<string> {
  const dialog = await page.waitForSelector('[role="dialog"]', { timeout: 5000 });
  return dialog.evaluate((d) => `${d.textContent} ${[...d.querySelectorAll("input")].map((i) => i.value).join(" ")}`);
}

const T = {
  ru: {
    left45: "ещё 45 мин",
    brk: (m: string) => `Перерыв · ${m} мин`,
    more2: "ещё 2",
    agendaMore: "Показать ещё 4 недели",
  },
  en: {
    left45: "45 min left",
    brk: (m: string) => `Break · ${m} min`,
    more2: "2 more",
    agendaMore: "Show 4 more weeks",
  },
};

/** Waits for the countdown's one-second tick to draw `text`; a timeout names what it read. */
async function countdownReads(page: Page, text: string): Promise<void> {
  await page
    .waitForFunction((t) => document.querySelector("[data-countdown]")?.textContent === t, text)
    .catch(async (e) => {
      throw new Error(`the countdown reads ${await page.textContent("[data-countdown]")}, not ${text}`, { cause: e });
    });
}

describe("Today", () => {
  for (const lang of LANGS) {
    it(`counts down and shows breaks of at least 5 minutes (${lang})`, async () => {
      const list = events("10:00-11:00", "11:30-12:30", "12:34-13:00", "13:05-14:00");
      await withView({ lang, view: "today", list }, async (page) => {
        await page.waitForSelector("[data-countdown]");
        assert.match(await page.innerText("section[aria-label]"), new RegExp(T[lang].left45));
        await countdownReads(page, "1:15:00");
        await page.clock.setFixedTime(new Date(new Date(NOW).getTime() + 10_000));
        await countdownReads(page, "1:14:50");
        // 4 minutes after 12:30 is no break; 5 after 13:00 is one.
        assert.deepEqual(await texts(page, "[data-break]"), [
          `11:00–11:30${T[lang].brk("30")}`,
          `13:00–13:05${T[lang].brk("5")}`,
        ]);
      });
    });
  }
});

describe("Week", () => {
  /** The middle of a time of day in Wednesday's column, on screen. */
  async function pointAt(page: Page, time: string, startHour = 0) {
    const box = await page.locator(`[data-day-column="${DAY}"]`).boundingBox();
    assert.ok(box);
    const [h, m] = time.split(":").map(Number);
    return { x: box.x + box.width / 2, y: box.y + ((h - startHour) * 60 + m) * (64 / 60) };
  }

  for (const lang of LANGS) {
    it(`drags 09:07 to 10:20 into a new event of 09:00–10:30 (${lang})`, async () => {
      await withView({ lang, view: "week", list: [] }, async (page) => {
        const from = await pointAt(page, "09:07");
        const to = await pointAt(page, "10:20");
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move(to.x, to.y, { steps: 6 });
        assert.match((await page.textContent("[data-create-preview]")) ?? "", /^09:00–10:30/);
        await page.mouse.up();
        const dialog = await dialogText(page);
        assert.match(dialog, /09:00/);
        assert.match(dialog, /10:30/);
      });
    });
  }

  it("a press that moves under 4 px opens the editor, a longer drag moves the event", async () => {
    await withView({ lang: "ru", view: "week", list: events("10:00-11:00") }, async (page) => {
      const block = page.locator(`[data-occurrence="A:${DAY}"]`);
      const box = await block.boundingBox();
      assert.ok(box);
      await page.mouse.move(box.x + 10, box.y + 10);
      await page.mouse.down();
      await page.mouse.move(box.x + 13, box.y + 13);
      await page.mouse.up();
      assert.match(await dialogText(page), /Event A/);
      await page.keyboard.press("Escape");
      await page.waitForSelector('[role="dialog"]', { state: "detached" });

      await page.mouse.move(box.x + 10, box.y + 10);
      await page.mouse.down();
      await page.mouse.move(box.x + 10, box.y + 10 + 64, { steps: 8 });
      await page.mouse.up();
      await page.waitForSelector('[aria-label="Event A, 11:00–12:00"]');
    });
  });

  it("shows the resize cursor wherever a press resizes, a narrow block's bottom-right corner included", async () => {
    // Three side by side: narrow blocks whose title is their own text, clipped at a transparent right border.
    await withView(
      { lang: "ru", view: "week", list: events("10:00-11:00", "10:00-11:00", "10:00-11:00") },
      async (page) => {
        const block = page.locator(`[data-occurrence="A:${DAY}"]`);
        assert.match((await block.getAttribute("class")) ?? "", /week-block-inset/);
        const box = await block.boundingBox();
        assert.ok(box);
        // Within the rounded corners (8 px), and in the right border of 6 px and the bottom strip of 8.
        const right = box.x + box.width - 4;
        const bottom = box.y + box.height - 4;
        const points: [string, number, number, string][] = [
          ["middle", box.x + box.width / 2, box.y + box.height / 2, "default"],
          ["top-right corner", right, box.y + 4, "default"],
          ["bottom-left corner", box.x + 4, bottom, "ns-resize"],
          ["bottom middle", box.x + box.width / 2, bottom, "ns-resize"],
          ["bottom-right corner", right, bottom, "ns-resize"],
        ];
        for (const [where, x, y, cursor] of points) {
          await page.mouse.move(x, y);
          const shown = await page.evaluate(
            ([px, py]) => {
              const hit = document.elementFromPoint(px, py);
              return hit?.closest("[data-occurrence]") ? getComputedStyle(hit).cursor : "no block";
            },
            [x, y],
          );
          assert.equal(shown, cursor, where);
        }
        // A press where the cursor says resize does resize.
        await page.mouse.move(right, bottom);
        await page.mouse.down();
        await page.mouse.move(right, bottom + 64, { steps: 8 });
        await page.mouse.up();
        await page.waitForSelector('[aria-label="Event A, 10:00–12:00"]');
      },
    );
  });

  for (const lang of LANGS) {
    it(`counts occurrences outside the visible hours (${lang})`, async () => {
      const list = events("06:00-07:00", "07:00-09:00", "20:00-21:00");
      await withView({ lang, view: "week", list, settings: { dayStartHour: 8, dayEndHour: 20 } }, async (page) => {
        const column = page.locator(`[data-day-column="${DAY}"]`);
        await column.locator("text=↑ 1").waitFor();
        await column.locator("text=↓ 1").waitFor();
        assert.equal(await column.locator("[data-occurrence]").count(), 1);
        await column.locator("text=↑ 1").hover();
        const tip = await page.waitForSelector('[role="tooltip"]');
        assert.equal(
          (await tip.textContent())?.trim(),
          lang === "ru" ? "Раньше видимых часов" : "Before visible hours",
        );
      });
    });
  }

  it("closes every tooltip when a dialog opens over it", async () => {
    await withView({ lang: "en", view: "week", list: events("10:00-11:00") }, async (page) => {
      const tips = () => page.$$eval('[role="tooltip"]', (els) => els.map((e) => e.textContent ?? ""));
      // The block's tip and a button's, each under a pointer that stays put while the
      // editor opens (as it does when a click's release opens the editor after the
      // tip came back, or from the keyboard): no pointer event ever moves them away.
      for (const [anchor, tip] of [
        [page.locator(`[data-occurrence="A:${DAY}"]`), "Event A"],
        [page.getByRole("button", { name: "Find free time" }), "Find free time"],
      ] as const) {
        await anchor.hover();
        await page.waitForSelector(`[role="tooltip"]:has-text("${tip}")`);
        await page.keyboard.press("Control+KeyN");
        await page.waitForSelector('[role="dialog"]');
        await page.waitForSelector('[role="tooltip"]', { state: "detached", timeout: 2000 }).catch(() => undefined);
        assert.deepEqual(await tips(), [], tip);
        await page.keyboard.press("Escape");
        await page.waitForSelector('[role="dialog"]', { state: "detached" });
      }
    });
  });

  it("draws an overnight event in both columns", async () => {
    await withView({ lang: "en", view: "week", list: events("2026-03-03T22:00/2026-03-04T02:00") }, async (page) => {
      await page.waitForSelector('[data-day-column="2026-03-03"] [data-occurrence="A:2026-03-03"]');
      await page.waitForSelector('[data-day-column="2026-03-04"] [data-occurrence="A:2026-03-03"]');
    });
  });
});

describe("Month", () => {
  for (const lang of LANGS) {
    it(`shows two chips and "${T[lang].more2}" for four occurrences, and overnight ones on both days (${lang})`, async () => {
      const list = events(
        "09:00-10:00",
        "10:00-11:00",
        "11:00-12:00",
        "12:00-13:00",
        "2026-03-12T22:00/2026-03-13T01:00",
        "2026-03-14T22:00/2026-03-15T00:00",
      );
      await withView({ lang, view: "month", list }, async (page) => {
        const cell = page.locator(`[data-day="${DAY}"]`);
        await cell.locator("[data-occurrence]").first().waitFor();
        assert.equal(await cell.locator("[data-occurrence]").count(), 2);
        assert.match((await cell.textContent()) ?? "", new RegExp(T[lang].more2));
        assert.equal(await page.locator('[data-day="2026-03-13"] [data-occurrence="E:2026-03-12"]').count(), 1);
        assert.equal(await page.locator('[data-day="2026-03-15"] [data-occurrence]').count(), 0);
      });
    });
  }

  it("drags a chip to another day", async () => {
    await withView({ lang: "ru", view: "month", list: events("09:00-10:00") }, async (page) => {
      const chip = await page.locator(`[data-occurrence="A:${DAY}"]`).boundingBox();
      const target = await page.locator('[data-day="2026-03-19"]').boundingBox();
      assert.ok(chip && target);
      await page.mouse.move(chip.x + 5, chip.y + 5);
      await page.mouse.down();
      await page.mouse.move(target.x + target.width / 2, target.y + target.height / 2, { steps: 8 });
      await page.mouse.up();
      await page.waitForSelector('[data-day="2026-03-19"] [data-occurrence="A:2026-03-19"]');
    });
  });
});

describe("Agenda", () => {
  for (const lang of LANGS) {
    it(`lists 28 days from the cursor and grows to 56 (${lang})`, async () => {
      const list = events(
        "2026-03-03T23:00/2026-03-04T01:00",
        "2026-03-31T09:00/2026-03-31T10:00",
        "2026-04-01T09:00/2026-04-01T10:00",
        "2026-04-28T09:00/2026-04-28T10:00",
      );
      await withView({ lang, view: "agenda", list }, async (page) => {
        await page.waitForSelector("[data-agenda-day]");
        const days = () =>
          page.$$eval("[data-agenda-day]", (els) => els.map((e) => (e as HTMLElement).dataset.agendaDay));
        assert.deepEqual(await days(), ["2026-03-04", "2026-03-31"]);
        await page.getByRole("button", { name: T[lang].agendaMore }).click();
        assert.deepEqual(await days(), ["2026-03-04", "2026-03-31", "2026-04-01", "2026-04-28"]);
        assert.match(
          await page.innerText("header p"),
          lang === "ru" ? /^4 мар\. – 28 апр\. 2026/ : /^4 Mar – 28 Apr 2026/,
        );
      });
    });
  }
});
