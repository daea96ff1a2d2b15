// What every page spec needs: the built page served locally and Debian's
// Chromium (never a downloaded one). Each spec file starts one browser, which
// makes a fresh profile of its own; each page gets a new context in it, so no
// storage is shared between tests.
//
//   import { openPage } from "./harness";
//   const p = await openPage({ storage: { "trelvik.lang": "en" } });
//   try { ... p.page ... } finally { await p.close(); }
import { after } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { BLANK_PATH, serveStatic, type StaticServer } from "./serve";

/** The built page; TRELVIK_E2E_DIST points elsewhere (a private build while others rebuild dist/). */
export const DIST = process.env.TRELVIK_E2E_DIST ?? fileURLToPath(new URL("../../dist", import.meta.url));

const CHROMIUM = process.env.TRELVIK_CHROMIUM ?? "/usr/bin/chromium";
const ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

let server: Promise<StaticServer> | null = null;
let browser: Promise<Browser> | null = null;

// Registered here, at the top of the spec file's run: a hook added inside a
// test would stop them when that first test ends.
after(async () => {
  await (await browser)?.close();
  await (await server)?.close();
});

function sharedBrowser(): Promise<Browser> {
  browser ??= chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGS });
  return browser;
}

/** The local address of the built page; the server starts on first use and stops with the spec file. */
export function pageOrigin(): Promise<string> {
  server ??= serveStatic(DIST);
  return server.then((s) => s.url);
}

/** The address of a window's page: "#widget", "#toast" or none, with an optional query. */
export async function pageUrl(options: Pick<PageOptions, "fragment" | "query"> = {}): Promise<string> {
  const query = options.query ? `?${options.query}` : "";
  return `${await pageOrigin()}/index.html${query}${options.fragment ?? ""}`;
}

export interface PageOptions {
  /** "#widget", "#toast" or any other fragment; none for the main window. */
  fragment?: string;
  /** Query text without "?", e.g. "view=week". */
  query?: string;
  /** Browser storage of the page's origin before the page's first script runs. */
  storage?: Record<string, string>;
  /** Makes every use of browser storage throw, as a refusing browser does. */
  refuseStorage?: boolean;
  colorScheme?: "dark" | "light";
  /** The browser's language (navigator.language). */
  locale?: string;
  /** The page's clock from its first script on (the sample data of a first start is dated by it). */
  clock?: Date;
  /** False: the page's script files are refused, so it shows what it paints before its code runs. */
  scriptFiles?: boolean;
}

export interface OpenedPage {
  readonly page: Page;
  /** Open more windows of the page with `context.newPage()` and `pageUrl()`: they share browser storage. */
  readonly context: BrowserContext;
  /** Paths requested from the local server, in order. */
  readonly requests: string[];
  /** Uncaught page errors and console errors; Chromium reports what the security policy refused here too. */
  readonly errors: string[];
  close(): Promise<void>;
}

export async function openPage(options: PageOptions = {}): Promise<OpenedPage> {
  const origin = await pageOrigin();
  const context = await (
    await sharedBrowser()
  ).newContext({
    colorScheme: options.colorScheme ?? "dark",
    locale: options.locale ?? "ru-RU",
    viewport: { width: 1240, height: 800 },
  });
  const close = () => context.close();
  try {
    if (options.clock) await context.clock.install({ time: options.clock });
    if (options.refuseStorage) {
      await context.addInitScript(() => {
        Object.defineProperty(window, "localStorage", {
          get() {
            throw new DOMException("The operation is insecure.", "SecurityError");
          },
        });
      });
    }
    const page = await context.newPage();
    if (options.scriptFiles === false)
      await page.route(
        (url) => url.pathname.endsWith(".js"),
        (r) => r.abort(),
      );
    const requests: string[] = [];
    const errors: string[] = [];
    page.on("request", (r) => {
      const url = new URL(r.url());
      if (url.origin === origin) requests.push(url.pathname);
    });
    page.on("pageerror", (e) => errors.push(e.message));
    page.on("console", (m) => {
      if (m.type() === "error") errors.push(m.text());
    });
    if (options.storage) {
      // Written from a blank document of the same origin, so the page's first script already sees it.
      await page.goto(`${origin}${BLANK_PATH}`);
      await page.evaluate((items) => {
        for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
      }, options.storage);
    }
    await page.goto(await pageUrl(options), { waitUntil: "load" });
    return { page, context, requests, errors, close };
  } catch (e) {
    await close();
    throw e;
  }
}
