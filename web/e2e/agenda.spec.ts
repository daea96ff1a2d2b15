// The agenda's long list in the built page: only the part near the scroll
// view is in the document, and what is drawn lies exactly where the whole
// list, drawn at once in a window tall enough for all of it, has it.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { storedEvent } from "./flowsFixture";
import {
  assertDrawnPart,
  assertTabPath,
  scrollTo,
  snapshot as snapshotOf,
  wholeList as wholeListOf,
  withList,
  type Snapshot,
} from "./drawnPart";

process.env.TZ = "Europe/Moscow";

/** Wednesday 4 March 2026, 10:15 in Moscow. */
const NOW = "2026-03-04T10:15:00+03:00";
const LIST = { row: "data-occurrence", mark: "data-agenda-day" };
const snapshot = (page: Page) => snapshotOf(page, LIST);
const wholeList = (page: Page, top = 0) => wholeListOf(page, LIST, top);
const inView = (s: Snapshot) =>
  new Map([...s.rows].filter(([, [top]]) => top < s.scrollTop + s.view && top + 50 > s.scrollTop));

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

const withAgenda = (body: (page: Page) => Promise<void>) => withList("agenda", EVENTS, NOW, body);

describe("the agenda's long list", () => {
  it("draws the rows near the view at the top, the middle and the end, each in its place", async () => {
    await withAgenda(async (page) => {
      const whole = await wholeList(page);
      assert.equal(whole.rows.size, 28 * 7 + 2);
      for (const [where, top] of [
        ["top", 0],
        ["middle", Math.round(whole.scrollHeight / 2)],
        ["end", "end"],
      ] as const) {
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
      await page.waitForFunction(
        () =>
          window.__TRELVIK_DATA__!.getState().events.find((e) => e.id === "d1")?.summaries["2026-03-30"] !== undefined,
      );
      const after = await snapshot(page);
      assert.equal(after.scrollTop, before.scrollTop);
      // The rows in view stay put; how far the drawn part reaches past the view may change with it.
      assert.deepEqual(inView(after), inView(before));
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
      await page.waitForFunction(() =>
        document.querySelector("header p")?.textContent?.startsWith("4 мар. – 28 апр. 2026"),
      );
      const grown = await snapshot(page);
      assert.equal(grown.scrollTop, before.scrollTop);
      for (const [key, got] of before.rows)
        if (got[0] < before.scrollTop + before.view) assert.deepEqual(grown.rows.get(key), got, key);
      assert.match(await page.innerText("header p"), /· 394 события ·/);
      // Twice the height of the tall window: its drawn part starts a little above the place looked at.
      const middle = Math.round(before.scrollHeight * 1.5);
      const whole = await wholeList(page, middle - 1000);
      assert.ok(whole.rows.size > 150);
      await scrollTo(page, middle);
      const later = await snapshot(page);
      assert.ok(
        [...later.marks.keys()].some((d) => d >= "2026-04-10"),
        [...later.marks.keys()].join(),
      );
      assertDrawnPart(whole, later, "the new weeks");
    });
  });

  it("moves the keyboard focus through the rows past the drawn part as through the whole list", async () => {
    await withAgenda((page) => assertTabPath(page, LIST, '[data-occurrence="d0:2026-03-05"]', 60));
  });
});
