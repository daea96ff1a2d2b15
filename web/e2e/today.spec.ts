// A busy day on the Today screen in the built page: only the rows near the
// scroll view are in the document, each where the whole list has it, with
// the breaks between them; rows scrolled to are just there, not rising in.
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
} from "./drawnPart";

process.env.TZ = "Europe/Moscow";

const NOW = "2026-03-04T10:15:00+03:00";
const LIST = { row: "data-occurrence", mark: "data-break" };
const snapshot = (page: Page) => snapshotOf(page, LIST);
const wholeList = (page: Page) => wholeListOf(page, LIST);

const hhmm = (minutes: number) =>
  `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;

// 150 rows of 5 minutes from 01:00, a 10-minute break after every fourth;
// some with a place, a note or a summary (rows of four heights).
const EVENTS = Array.from({ length: 150 }, (_, i) => {
  const start = 60 + i * 6 + Math.floor(i / 4) * 10;
  return storedEvent({
    id: `e${i}`,
    title: `Дело ${i}`,
    start: `2026-03-04T${hhmm(start)}`,
    end: `2026-03-04T${hhmm(start + 5)}`,
    location: i % 3 === 0 ? `Кабинет ${i}` : "",
    note: i % 5 === 0 ? "Взять тетрадь" : "",
    summaries: i % 7 === 0 ? { "2026-03-04": "Сделано" } : {},
  });
});

const withToday = (body: (page: Page) => Promise<void>) => withList("today", EVENTS, NOW, body);

describe("a busy day", () => {
  it("draws the rows and breaks near the view at the top, the middle and the end, each in its place", async () => {
    await withToday(async (page) => {
      const whole = await wholeList(page);
      assert.equal(whole.rows.size, 150);
      assert.equal(whole.marks.size, 37);
      for (const [where, top] of [
        ["top", 0],
        ["middle", Math.round(whole.scrollHeight / 2)],
        ["end", "end"],
        ["near the top", 1200],
      ] as const) {
        await scrollTo(page, top);
        assertDrawnPart(whole, await snapshot(page), where);
      }
    });
  });

  it("shows the rows scrolled to without their entrance animation", async () => {
    await withToday(async (page) => {
      // An animation that filled forwards stays listed after it ended: the rows drawn first rose in, and show it.
      const risen = () =>
        page.evaluate(
          () =>
            document
              .getAnimations()
              .filter(
                (a) =>
                  (a as CSSAnimation).animationName === "rise" &&
                  (a.effect as KeyframeEffect | null)?.target?.closest("[data-occurrence]"),
              ).length,
        );
      await snapshot(page);
      assert.ok((await risen()) > 0);
      // Rows new to the list in its first moments rise too; the test steps
      // come well within them, so the scroll comes a second later on the page's clock.
      await page.clock.fastForward(1000);
      await scrollTo(page, 6000);
      const drawn = await snapshot(page);
      assert.ok(drawn.rows.size > 0 && !drawn.rows.has("e0:2026-03-04"), [...drawn.rows.keys()].join());
      assert.equal(await risen(), 0);
    });
  });

  it("moves the keyboard focus through the rows past the drawn part as through the whole list", async () => {
    await withToday((page) => assertTabPath(page, LIST, '[data-occurrence="e0:2026-03-04"]', 50));
  });
});
