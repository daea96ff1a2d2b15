// The theme and the language come from browser storage before the first paint.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage, type PageOptions } from "./harness";

const DARK_BG = "rgb(10, 10, 10)";
const LIGHT_BG = "rgb(244, 244, 243)";

async function themeOf(options: PageOptions) {
  const p = await openPage(options);
  try {
    return await p.page.evaluate(() => {
      const html = document.documentElement;
      return {
        theme: html.getAttribute("data-theme"),
        widget: html.hasAttribute("data-widget"),
        background: getComputedStyle(html).backgroundColor,
        text: getComputedStyle(document.body).color,
      };
    });
  } finally {
    await p.close();
  }
}

describe("theme before the first paint", () => {
  const cases: Array<[string, PageOptions, "dark" | "light"]> = [
    ["nothing stored follows a dark system", { colorScheme: "dark" }, "dark"],
    ["nothing stored follows a light system", { colorScheme: "light" }, "light"],
    ["system follows a dark system", { storage: { "trelvik.theme": "system" }, colorScheme: "dark" }, "dark"],
    ["system follows a light system", { storage: { "trelvik.theme": "system" }, colorScheme: "light" }, "light"],
    ["dark on a light system", { storage: { "trelvik.theme": "dark" }, colorScheme: "light" }, "dark"],
    ["light on a dark system", { storage: { "trelvik.theme": "light" }, colorScheme: "dark" }, "light"],
    ["an unknown value gives light", { storage: { "trelvik.theme": "sepia" }, colorScheme: "dark" }, "light"],
    ["storage refused starts dark", { refuseStorage: true, colorScheme: "light" }, "dark"],
  ];
  for (const [name, options, theme] of cases) {
    it(name, async () => {
      // Before the page's code runs: once the data store is read, its own theme setting holds.
      const seen = await themeOf({ ...options, scriptFiles: false });
      assert.equal(seen.theme, theme);
      assert.equal(seen.background, theme === "dark" ? DARK_BG : LIGHT_BG);
      assert.equal(seen.text, theme === "dark" ? "rgb(237, 237, 237)" : "rgb(10, 10, 10)");
    });
  }

  it("the widget window's page is transparent, in either theme", async () => {
    for (const theme of ["dark", "light"]) {
      const seen = await themeOf({ fragment: "#widget", storage: { "trelvik.theme": theme } });
      assert.equal(seen.theme, theme);
      assert.equal(seen.widget, true);
      assert.equal(seen.background, "rgba(0, 0, 0, 0)");
    }
    const main = await themeOf({ fragment: "#widgets" });
    assert.equal(main.widget, false);
  });
});

describe("language", () => {
  const cases: Array<[string, PageOptions, string]> = [
    ["Russian when nothing is stored", { locale: "en-US" }, "ru"],
    ["English when stored", { storage: { "trelvik.lang": "en" } }, "en"],
    ["Russian when stored", { storage: { "trelvik.lang": "ru" }, locale: "en-US" }, "ru"],
    ["system follows an English browser", { storage: { "trelvik.lang": "system" }, locale: "en-US" }, "en"],
    ["system follows a Russian browser", { storage: { "trelvik.lang": "system" }, locale: "ru-RU" }, "ru"],
    ["Russian when storage is refused", { refuseStorage: true, locale: "en-US" }, "ru"],
  ];
  for (const [name, options, lang] of cases) {
    it(name, async () => {
      // The main window follows its `language` setting once its data is loaded,
      // so the stored setting says the same as the stored language.
      const stored = options.storage?.["trelvik.lang"];
      const withSetting: PageOptions = stored
        ? {
            ...options,
            storage: {
              ...options.storage,
              "trelvik.preview-data": JSON.stringify({
                schedules: [],
                events: [],
                links: [],
                notes: [],
                settings: { language: stored },
              }),
            },
          }
        : options;
      const p = await openPage(withSetting);
      try {
        await p.page.waitForSelector("#root > *");
        assert.equal(await p.page.getAttribute("html", "lang"), lang);
      } finally {
        await p.close();
      }
    });
  }
});
