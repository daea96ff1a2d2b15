// The agenda's long list in the built page: only the part near the scroll
// view is in the document, and what is drawn lies exactly where the whole
// list, drawn at once in a window tall enough for all of it, has it.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { schedule, storedEvent } from "./flowsFixture";
import { openPage, type OpenedPage } from "./harness";

process.env.TZ = "Europe/Moscow";

/** Wednesday 4 March 2026, 10:15 in Moscow. */
const NOW = "2026-03-04T10:15:00+03:00";
const SMALL = { width: 1240, height: 800 };
// Taller than the view plus a screen above and below: the whole list is drawn.
const TALL = { width: 1240, height: 9000 };

// Seven daily series, some with a second line, and a few one-off days: 28 days of 7–8 rows.
const daily = { kind: "daily", interval: 1 };
const EVENTS = [
  ...["08:00", "09:30", "11:00", "12:30", "14:00", "15:30", "17:00"].map((time, i) => {
    const [h, m] = time.split(":").map(Number);
    const end = `${String(h + 1).padStart(2, "0")}:${String(m).padStart(2, "0")}`;
    return storedEvent({
      id: `d${i}`,
      title: `Серия ${i}`,
      start: `2026-03-01T${time}`,
      end: `2026-03-01T${end}`,
      recurrence: daily,
      location: i % 2 === 0 ? `Аудитория ${i}` : "",
      tags: i === 3 ? ["курс"] : [],
    });
  }),
  storedEvent({ id: "o1", title: "Разовое", start: "2026-03-10T19:00", end: "2026-03-10T20:00" }),
  storedEvent({ id: "o2", title: "Весь день", start: "2026-03-20T00:00", end: "2026-03-20T23:59", allDay: true }),
];

async function open(): Promise<OpenedPage> {
  const data = { schedules: [schedule], events: EVENTS, links: [], notes: [], settings: { language: "ru" } };
  const p = await openPage({
    query: "view=agenda",
    storage: { "trelvik.lang": "ru", "trelvik.seeded": "1", "trelvik.preview-data": JSON.stringify(data) },
  });
  await p.page.clock.install({ time: new Date(NOW) });
  await p.page.reload({ waitUntil: "load" });
  await p.page.waitForSelector("[data-agenda-day]");
  return p;
}

interface Snapshot {
  /** Key → [top in the scrolled content, text]. */
  readonly rows: Map<string, [number, string]>;
  readonly days: Map<string, number>;
  readonly more: number;
  readonly scrollTop: number;
  readonly view: number;
}

/** Where every drawn row, day and the "more" button lie in the scrolled content, after the next two frames. */
async function snapshot(page: Page): Promise<Snapshot> {
  const s = await page.evaluate(async () => {
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const scroller = document.querySelector("[data-agenda-day]")!.closest<HTMLElement>(".scroll")!;
    const base = scroller.getBoundingClientRect().top - scroller.scrollTop;
    const at = (e: Element) => Math.round((e.getBoundingClientRect().top - base) * 100) / 100;
    const more = [...document.querySelectorAll("button")].find((b) => b.textContent === "Показать ещё 4 недели")!;
    return {
      rows: [...document.querySelectorAll<HTMLElement>("[data-occurrence]")].map((e) => [e.dataset.occurrence!, at(e), e.textContent ?? ""] as const),
      days: [...document.querySelectorAll<HTMLElement>("[data-agenda-day]")].map((e) => [e.dataset.agendaDay!, at(e)] as const),
      more: at(more),
      scrollTop: scroller.scrollTop,
      view: scroller.clientHeight,
    };
  });
  return { ...s, rows: new Map(s.rows.map(([k, top, text]) => [k, [top, text]])), days: new Map(s.days) };
}

/** The list drawn at once in a tall window, the whole of it or from `top` on; the window is small again after. */
async function wholeList(page: Page, top = 0): Promise<Snapshot> {
  await resize(page, TALL);
  await scrollTo(page, top);
  const whole = await snapshot(page);
  await resize(page, SMALL);
  return whole;
}

async function resize(page: Page, size: typeof SMALL): Promise<void> {
  await page.setViewportSize(size);
  await page.waitForFunction((h) => Math.abs(document.querySelector("[data-agenda-day]")!.closest(".scroll")!.clientHeight - h) < 100, size.height);
}

async function scrollTo(page: Page, top: number | "end"): Promise<void> {
  await page.evaluate((y) => {
    const scroller = document.querySelector("[data-agenda-day]")!.closest<HTMLElement>(".scroll")!;
    scroller.scrollTop = y === "end" ? scroller.scrollHeight : y;
  }, top);
}

/** The drawn part is a small part of the whole, has every row the view shows, and each where the whole list has it. */
function assertDrawnPart(whole: Snapshot, drawn: Snapshot, where: string): void {
  // The view and a screen above and below it hold at most 3.5 × 800 / 56 rows.
  assert.ok(drawn.rows.size <= 50, `${where}: ${drawn.rows.size} of ${whole.rows.size} rows drawn`);
  assert.equal(drawn.more, whole.more, `${where}: the list's height`);
  const viewTop = drawn.scrollTop;
  const viewBottom = viewTop + drawn.view;
  for (const [key, [top]] of whole.rows) {
    if (top < viewBottom && top + 50 > viewTop) assert.ok(drawn.rows.has(key), `${where}: ${key} at ${top} is in the view but not drawn`);
  }
  for (const [key, got] of drawn.rows) assert.deepEqual(got, whole.rows.get(key), `${where}: row ${key}`);
  for (const [date, top] of drawn.days) assert.equal(top, whole.days.get(date), `${where}: day ${date}`);
}

async function withAgenda(body: (page: Page) => Promise<void>): Promise<void> {
  const p = await open();
  try {
    await body(p.page);
    assert.deepEqual(p.errors, []);
  } finally {
    await p.close();
  }
}

describe("the agenda's long list", () => {
  it("draws the rows near the view at the top, the middle and the end, each in its place", async () => {
    await withAgenda(async (page) => {
      const whole = await wholeList(page);
      assert.equal(whole.rows.size, 28 * 7 + 2);
      for (const [where, top] of [["top", 0], ["middle", Math.round(whole.more / 2)], ["end", "end"]] as const) {
        await scrollTo(page, top);
        assertDrawnPart(whole, await snapshot(page), where);
      }
      // Back up again, past where the drawn part was.
      await scrollTo(page, 900);
      assertDrawnPart(whole, await snapshot(page), "back near the top");
    });
  });

  it("shows a change to a row far below when scrolled to, keeping the view where it was", async () => {
    await withAgenda(async (page) => {
      await scrollTo(page, 400);
      const before = await snapshot(page);
      // A plain row near the end gets a summary line: it grows, and so does the list.
      await page.evaluate(() => window.__TRELVIK_DATA__!.getState().setSummary("d1", "2026-03-30", "Итоги недели"));
      await page.waitForFunction(() => window.__TRELVIK_DATA__!.getState().events.find((e) => e.id === "d1")?.summaries["2026-03-30"] !== undefined);
      const after = await snapshot(page);
      assert.equal(after.scrollTop, before.scrollTop);
      assert.deepEqual(after.rows, before.rows);
      const whole = await wholeList(page);
      assert.match(whole.rows.get("d1:2026-03-30")![1], /✎ Итоги недели/);
      await scrollTo(page, "end");
      const end = await snapshot(page);
      assert.ok(end.rows.has("d1:2026-03-30"));
      assertDrawnPart(whole, end, "end after the change");
    });
  });

  it("keeps its place when it grows by four weeks, and draws the new weeks in theirs", async () => {
    await withAgenda(async (page) => {
      await scrollTo(page, "end");
      const before = await snapshot(page);
      await page.getByRole("button", { name: "Показать ещё 4 недели" }).click();
      await page.waitForFunction(() => document.querySelector("header p")?.textContent?.startsWith("4 мар. – 28 апр. 2026"));
      const grown = await snapshot(page);
      assert.equal(grown.scrollTop, before.scrollTop);
      for (const [key, got] of before.rows) if (got[0] < before.scrollTop + before.view) assert.deepEqual(grown.rows.get(key), got, key);
      assert.match(await page.innerText("header p"), /· 394 события ·/);
      // Twice the height of the tall window: its drawn part starts a little above the place looked at.
      const middle = Math.round(before.more * 1.5);
      const whole = await wholeList(page, middle - 1000);
      assert.ok(whole.rows.size > 150);
      await scrollTo(page, middle);
      const later = await snapshot(page);
      assert.ok([...later.days.keys()].some((d) => d >= "2026-04-10"), [...later.days.keys()].join());
      assertDrawnPart(whole, later, "the new weeks");
    });
  });

  it("moves the keyboard focus through the rows past the drawn part as through the whole list", async () => {
    await withAgenda(async (page) => {
      const stops = async (count: number) => {
        await page.focus('[data-occurrence="d0:2026-03-05"]');
        const list: string[] = [];
        for (let i = 0; i < count; i++) {
          await page.keyboard.press("Tab");
          list.push(
            await page.evaluate(() => {
              const e = document.activeElement as HTMLElement;
              return e.closest<HTMLElement>("[data-occurrence]")?.dataset.occurrence ?? e.closest<HTMLElement>("[data-agenda-day]")?.dataset.agendaDay ?? e.tagName;
            }),
          );
        }
        return list;
      };
      await resize(page, TALL);
      const whole = await stops(60);
      await resize(page, SMALL);
      await scrollTo(page, 0);
      assert.deepEqual(await stops(60), whole);
      // The focused row stays in the document, focused, while scrolled far away.
      const focused = whole[whole.length - 1];
      await scrollTo(page, "end");
      await snapshot(page);
      assert.equal(await page.evaluate(() => (document.activeElement as HTMLElement).closest<HTMLElement>("[data-occurrence]")?.dataset.occurrence), focused);
    });
  });
});
