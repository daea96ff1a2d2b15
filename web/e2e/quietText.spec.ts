// Quiet texts that say something (hints, side notes, counts, weekend names)
// read at 4.5:1 against what is really drawn behind them, in both themes, on
// the sample data of a first start at a fixed moment.
//   TRELVIK_LOOKS_UPDATE=1 also writes the pictures of Statistics and
//   Schedules in both themes beside the real binary's looks pictures.
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { contrastRatio } from "../src/ui/colors";
import { openPage } from "./harness";

// Wednesday morning, as in the real binary's pictures (run under TZ=Europe/Moscow).
const CLOCK = "2026-12-16T10:00:00";
const PICTURES = fileURLToPath(new URL("../../host/tests/e2e/looks/", import.meta.url));
const UPDATE = process.env.TRELVIK_LOOKS_UPDATE === "1";

/** Each view with the quiet texts it shows. */
const views: Record<string, readonly [string, string][]> = {
  stats: [["a card's hint", "[data-stat-card] p:nth-of-type(3)"]],
  schedules: [["the unmarked count", "[data-schedule-progress] span"]],
  home: [["a card's side note", "section[aria-label] > header > span"]],
  week: [["a weekday name (weekends quieter)", "[data-day-header] > span:first-child"]],
};

/** The text colour of every match with the colour behind it, tints blended down to the first opaque one. */
function colours(page: Page, selector: string) {
  return page.locator(selector).evaluateAll((els) => {
    const rgba = (css: string) => {
      const [r, g, b, a = 1] = css.match(/[\d.]+/g)!.map(Number);
      return [r, g, b, a] as const;
    };
    const hex = (c: readonly number[]) =>
      `#${c
        .slice(0, 3)
        .map((v) => Math.round(v).toString(16).padStart(2, "0"))
        .join("")}`;
    return els.map((el) => {
      const layers: (readonly number[])[] = [];
      for (let at: Element | null = el; at; at = at.parentElement) {
        const c = rgba(getComputedStyle(at).backgroundColor);
        if (c[3] > 0) layers.push(c);
        if (c[3] === 1) break;
      }
      const page = rgba(getComputedStyle(document.documentElement).backgroundColor);
      let under: readonly number[] = layers.at(-1)?.[3] === 1 ? layers.pop()! : page;
      for (const top of layers.reverse()) under = under.map((v, i) => (i < 3 ? top[i] * top[3] + v * (1 - top[3]) : 1));
      return { text: el.textContent ?? "", fg: hex(rgba(getComputedStyle(el).color)), bg: hex(under) };
    });
  });
}

async function settle(page: Page) {
  await page.evaluate(async () => {
    await document.fonts.ready;
    await Promise.all(
      document.getAnimations().map((a) => (a.effect?.getTiming().iterations === Infinity ? null : a.finished)),
    );
  });
}

for (const theme of ["dark", "light"] as const) {
  describe(`quiet texts (${theme})`, () => {
    for (const [view, checks] of Object.entries(views)) {
      it(`${view}: each reads at 4.5:1 at least`, async () => {
        const p = await openPage({
          query: `view=${view}`,
          storage: { "trelvik.lang": "ru", "trelvik.theme": theme },
          colorScheme: theme,
          clock: new Date(CLOCK),
        });
        try {
          await p.page.locator("aside nav").waitFor();
          for (const [what, selector] of checks) {
            await p.page.locator(selector).first().waitFor();
            for (const c of await colours(p.page, selector)) {
              const ratio = contrastRatio(c.fg, c.bg);
              assert.ok(ratio >= 4.5, `${what} "${c.text}": ${c.fg} on ${c.bg} is ${ratio.toFixed(2)}:1`);
            }
          }
          if (UPDATE && (view === "stats" || view === "schedules")) {
            await settle(p.page);
            await p.page.screenshot({ path: `${PICTURES}chromium-${view}-${theme}.png` });
          }
        } finally {
          await p.close();
        }
      });
    }
  });
}
