// One page, three windows: the fragment picks the root, each window loads only
// its own root's code, and nothing of the page is refused by the security policy.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, type OpenedPage } from "./harness";

const chunk = (requests: string[], stem: string) =>
  requests.some((r) => new RegExp(`^/assets/${stem}-[\\w-]{8}\\.js$`).test(r));

/** Waits until the root's module has been fetched, then for the network to settle. */
async function rootLoaded(p: OpenedPage, stem: string): Promise<void> {
  for (let waited = 0; !chunk(p.requests, stem); waited += 50) {
    if (waited > 15_000) throw new Error(`${stem} never loaded: ${p.requests.join(", ")}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  await p.page.waitForLoadState("networkidle");
}

type Root = "App" | "Widget" | "ToastWindow";

async function withPage<T>(fragment: string, root: Root, body: (p: OpenedPage) => Promise<T>): Promise<T> {
  const p = await openPage({ fragment });
  try {
    await rootLoaded(p, root);
    return await body(p);
  } finally {
    await p.close();
  }
}

describe("routing by fragment", () => {
  const cases: Array<[string, Root]> = [
    ["", "App"],
    ["#toast", "ToastWindow"],
    ["#widget", "Widget"],
    ["#Widget", "App"],
    ["#widget-x", "App"],
    ["#toast2", "App"],
  ];
  for (const [fragment, root] of cases) {
    it(`${fragment || "no fragment"} loads only ${root}`, async () => {
      await withPage(fragment, root, async (p) => {
        for (const other of ["App", "Widget", "ToastWindow"]) {
          assert.equal(chunk(p.requests, other), other === root, `${other} loaded: ${p.requests.join(", ")}`);
        }
        assert.deepEqual(p.errors, []);
      });
    });
  }

  it("the query part does not change the window", async () => {
    const p = await openPage({ query: "view=week", fragment: "#widget" });
    try {
      await rootLoaded(p, "Widget");
      assert.equal(chunk(p.requests, "App"), false);
    } finally {
      await p.close();
    }
  });
});

describe("the browser's context menu", () => {
  const windows: Array<[string, Root]> = [
    ["", "App"],
    ["#widget", "Widget"],
    ["#toast", "ToastWindow"],
  ];
  for (const [fragment, root] of windows) {
    it(`is suppressed in ${fragment || "the main window"}, text fields included`, async () => {
      await withPage(fragment, root, async (p) => {
        const prevented = await p.page.evaluate(() => {
          const input = document.createElement("input");
          document.body.append(input);
          const results: boolean[] = [];
          window.addEventListener("contextmenu", (e) => results.push(e.defaultPrevented));
          for (const target of [document.body, input, document.documentElement]) {
            target.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 }));
          }
          return results;
        });
        assert.deepEqual(prevented, [true, true, true]);
        // A real right click too.
        await p.page.mouse.click(20, 20, { button: "right" });
        assert.deepEqual(p.errors, []);
      });
    });
  }
});

describe("page assets", () => {
  it("loads the six faces and shows the main window's title bar without policy refusals", async () => {
    await withPage("", "App", async (p) => {
      const faces = await p.page.evaluate(async () => {
        const wanted = [
          "400 14px Geist",
          "500 14px Geist",
          "600 14px Geist",
          "400 14px 'Geist Mono'",
          "500 14px 'Geist Mono'",
        ];
        const loaded = await Promise.all(wanted.map((f) => document.fonts.load(f, "Trelvik")));
        const emoji = await document.fonts.load("14px 'Noto Color Emoji'", "\u{1F4C5}");
        return {
          text: loaded.map((l) => l.length),
          emoji: emoji.length,
          family: getComputedStyle(document.body).fontFamily,
        };
      });
      assert.deepEqual(faces.text, [1, 1, 1, 1, 1]);
      assert.equal(faces.emoji, 1);
      assert.match(faces.family, /^Geist, "Noto Color Emoji", ui-sans-serif/);
      assert.equal(await p.page.locator("[data-drag-region] span[data-drag-region]").first().innerText(), "Trelvik");
      assert.deepEqual(p.errors, []);
    });
  });
});
