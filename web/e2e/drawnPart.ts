// For the specs of lists drawn in parts: where each drawn row lies in the
// scrolled content, and the same list drawn whole in a window tall enough
// for all of it, to compare with.
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { schedule, type StoredEvent } from "./flowsFixture";
import { openPage } from "./harness";

export const SMALL = { width: 1240, height: 800 };
// Taller than the view plus a screen above and below: a list of a few
// hundred rows is drawn whole.
export const TALL = { width: 1240, height: 9000 };

/**
 * Runs `body` on the screen `view` of a page with the events stored, its
 * date fixed at `now` (the timers and frames running as they do: the drawn
 * part follows a scroll in the next frame), and checks the page logged no error.
 */
export async function withList(
  view: string,
  events: readonly StoredEvent[],
  now: string,
  body: (page: Page) => Promise<void>,
): Promise<void> {
  const data = { schedules: [schedule], events, links: [], notes: [], settings: { language: "ru" } };
  const p = await openPage({
    query: `view=${view}`,
    storage: { "trelvik.lang": "ru", "trelvik.seeded": "1", "trelvik.preview-data": JSON.stringify(data) },
  });
  try {
    await p.page.clock.setFixedTime(new Date(now));
    await p.page.reload({ waitUntil: "load" });
    await p.page.waitForSelector("[data-occurrence]");
    await body(p.page);
    assert.deepEqual(p.errors, []);
  } finally {
    await p.close();
  }
}

/** The attributes naming a list's rows (their key) and other marks in it (days, breaks). */
export interface ListAttributes {
  readonly row: string;
  readonly mark: string;
}

export interface Snapshot {
  /** Key → [top in the scrolled content, text]. */
  readonly rows: Map<string, [number, string]>;
  readonly marks: Map<string, number>;
  readonly scrollTop: number;
  readonly scrollHeight: number;
  readonly view: number;
}

/**
 * True once the drawn part has followed the last scroll or resize: the rows
 * drawn cover the view, and none lies more than a few screens away from it
 * (the drawn part is the view and a screen above and below, in steps of half
 * a screen). A resize reaches the list a few frames after the new size shows.
 * Rows new to a list just drawn rise into place, shifted by a transform until
 * their animation ends: they are measured once nothing in the list moves.
 */
function followed([row, height]: readonly [string, number | null]): boolean {
  const scroller = document.querySelector(`[${row}]`)?.closest<HTMLElement>(".scroll");
  if (!scroller) return false;
  const view = scroller.clientHeight;
  if (height !== null && Math.abs(view - height) >= 100) return false;
  const top = scroller.getBoundingClientRect().top;
  const boxes = [...document.querySelectorAll(`[${row}]`)].map((e) => e.getBoundingClientRect());
  const last = boxes[boxes.length - 1];
  const endInView = scroller.scrollHeight - scroller.scrollTop <= view + 200;
  const covered = endInView || last.bottom - top >= view;
  const tight =
    boxes.every((b) => b.bottom - top > -2.5 * view && b.top - top < 4 * view) ||
    document.activeElement?.closest(`[${row}]`) !== null;
  // An endless pulse would never let it settle, and shifts no row.
  const moving = document.getAnimations().some((a) => {
    const target = (a.effect as KeyframeEffect | null)?.target;
    return (
      a.playState === "running" &&
      a.effect?.getComputedTiming().endTime !== Infinity &&
      target?.closest(".scroll") === scroller
    );
  });
  return covered && tight && !moving;
}

/** Where every drawn row and mark lie in the scrolled content, once the drawn part has followed the last scroll. */
export async function snapshot(page: Page, list: ListAttributes): Promise<Snapshot> {
  await waitFollowed(page, list.row, null);
  const s = await page.evaluate(({ row, mark }) => {
    const scroller = document.querySelector(`[${row}]`)!.closest<HTMLElement>(".scroll")!;
    const base = scroller.getBoundingClientRect().top - scroller.scrollTop;
    const at = (e: Element) => Math.round((e.getBoundingClientRect().top - base) * 100) / 100;
    return {
      rows: [...document.querySelectorAll(`[${row}]`)].map(
        (e) => [e.getAttribute(row)!, at(e), e.textContent ?? ""] as const,
      ),
      marks: [...document.querySelectorAll(`[${mark}]`)].map((e) => [e.getAttribute(mark)!, at(e)] as const),
      scrollTop: scroller.scrollTop,
      scrollHeight: scroller.scrollHeight,
      view: scroller.clientHeight,
    };
  }, list);
  return { ...s, rows: new Map(s.rows.map(([k, top, text]) => [k, [top, text]])), marks: new Map(s.marks) };
}

/** The list drawn at once in a tall window, the whole of it or from `top` on; the window is small again after. */
export async function wholeList(page: Page, list: ListAttributes, top = 0): Promise<Snapshot> {
  await resize(page, TALL);
  await scrollTo(page, top);
  const whole = await snapshot(page, list);
  await resize(page, SMALL);
  return whole;
}

// The screen's scrolled area holds the rows, whose attribute is `data-occurrence` in every list here.
const SCROLLER = "data-occurrence";

export async function resize(page: Page, size: typeof SMALL): Promise<void> {
  await page.setViewportSize(size);
  await waitFollowed(page, SCROLLER, size.height);
}

/** Waits for `followed`; a timeout names what was drawn then. */
async function waitFollowed(page: Page, row: string, height: number | null): Promise<void> {
  try {
    await page.waitForFunction(followed, [row, height] as const);
  } catch (e) {
    const state = await page.evaluate((r) => {
      const scroller = document.querySelector(`[${r}]`)?.closest<HTMLElement>(".scroll");
      const rows = [...document.querySelectorAll(`[${r}]`)].map((e) => e.getAttribute(r));
      return `view ${scroller?.clientHeight}, scrolled ${scroller?.scrollTop} of ${scroller?.scrollHeight}, rows ${rows[0]}…${rows.at(-1)} (${rows.length}), focus on ${document.activeElement?.closest(`[${r}]`)?.getAttribute(r)}`;
    }, row);
    throw new Error(`the drawn part did not follow (${height === null ? "scroll" : `resize to ${height}`}): ${state}`, {
      cause: e,
    });
  }
}

export async function scrollTo(page: Page, top: number | "end"): Promise<void> {
  await page.evaluate(
    ([rows, y]) => {
      const scroller = document.querySelector(`[${rows}]`)!.closest<HTMLElement>(".scroll")!;
      scroller.scrollTop = y === "end" ? scroller.scrollHeight : y;
    },
    [SCROLLER, top] as const,
  );
}

/**
 * The drawn part is a small part of the list, has every row the view shows,
 * and each row (with its text) and mark where the whole list has it.
 */
export function assertDrawnPart(whole: Snapshot, drawn: Snapshot, where: string): void {
  // The view and a screen above and below it hold at most 3.5 × 800 / 56 rows.
  assert.ok(drawn.rows.size <= 50, `${where}: ${drawn.rows.size} of ${whole.rows.size} rows drawn`);
  assert.equal(drawn.scrollHeight, whole.scrollHeight, `${where}: the scroll height`);
  const viewBottom = drawn.scrollTop + drawn.view;
  for (const [key, [top]] of whole.rows) {
    if (top < viewBottom && top + 50 > drawn.scrollTop)
      assert.ok(drawn.rows.has(key), `${where}: ${key} at ${top} is in the view but not drawn`);
  }
  for (const [key, got] of drawn.rows) assert.deepEqual(got, whole.rows.get(key), `${where}: row ${key}`);
  for (const [key, top] of drawn.marks) assert.equal(top, whole.marks.get(key), `${where}: ${key}`);
}

/** The keyboard focus's place after each of `count` presses of Tab from the element of `start`: a row's key, a mark's, or a tag name. */
async function tabStops(page: Page, list: ListAttributes, start: string, count: number): Promise<string[]> {
  await page.focus(start);
  const stops: string[] = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press("Tab");
    stops.push(
      await page.evaluate(({ row, mark }) => {
        const e = document.activeElement as HTMLElement;
        return e.closest(`[${row}]`)?.getAttribute(row) ?? e.closest(`[${mark}]`)?.getAttribute(mark) ?? e.tagName;
      }, list),
    );
  }
  return stops;
}

/**
 * Tab from the element of `start` stops where it stops in the whole list,
 * past the drawn part; the focused row stays in the document, focused, while
 * scrolled far away.
 */
export async function assertTabPath(page: Page, list: ListAttributes, start: string, count: number): Promise<void> {
  await resize(page, TALL);
  const whole = await tabStops(page, list, start, count);
  await resize(page, SMALL);
  await scrollTo(page, 0);
  assert.deepEqual(await tabStops(page, list, start, count), whole);
  await scrollTo(page, "end");
  await snapshot(page, list);
  const focused = await page.evaluate(
    ({ row }) => document.activeElement?.closest(`[${row}]`)?.getAttribute(row) ?? null,
    list,
  );
  assert.equal(focused, whole.at(-1));
}
