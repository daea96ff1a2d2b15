// The settings screen's opening in Chromium with the built page, and the
// tray tooltip's composition over 2,000 events in Node, each printed beside
// its goal.
//   cd web && npm run build && node bench/settings.bench.mjs
// Opening: from the click on "Настройки" in the sidebar to the screen's rows
// being in the DOM and laid out; the first opening of a page (its module
// loads then) and later ones (back from Today).
const { launchBuiltPage, stats, fmt } = await import("./builtPage.mjs");
const { composeTrayTooltip } = await import("../src/app/trayTooltip.ts");
const { enText } = await import("../src/i18n/en.ts");

const ROUNDS = 12;
const NOW = new Date("2026-03-04T10:00:00");
const pad = (n) => String(n).padStart(2, "0");
const dayText = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const clock = (m) => `${pad(Math.floor(m / 60))}:${pad(m % 60)}`;

let seed = 20260304;
const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648), seed / 2_147_483_648);

/** 2,000 events: three in four one-offs over a month around today, the rest daily or weekly series. */
function tooltipEvents() {
  return Array.from({ length: 2000 }, (_, i) => {
    const d = new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() - 15 + Math.floor(random() * 30));
    const s = 6 * 60 + Math.floor(random() * 60) * 15;
    const recurrence =
      i % 4 !== 0
        ? { kind: "none" }
        : i % 8 === 0
          ? { kind: "daily", interval: 1 }
          : { kind: "weekly", interval: 1, days: [1, 3, 5] };
    return {
      id: `e${i}`,
      scheduleId: "s0",
      title: `Event ${i}`,
      start: `${dayText(d)}T${clock(s)}`,
      end: `${dayText(d)}T${clock(Math.min(s + 60, 1439))}`,
      allDay: false,
      recurrence,
      location: "",
      note: "",
      url: "",
      tags: [],
      exceptions: [],
      done: [],
      summaries: {},
      remindMin: null,
      sourceKey: null,
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt: "2026-01-01T00:00:00.000Z",
    };
  });
}

function tooltipRounds() {
  const events = tooltipEvents();
  const input = { events, now: NOW, timeFormat: "24", focusLine: null, text: enText };
  let text = "";
  for (let i = 0; i < 20; i++) text = composeTrayTooltip(input); // warm-up
  const times = [];
  for (let i = 0; i < 200; i++) {
    const t0 = performance.now();
    composeTrayTooltip(input);
    times.push(performance.now() - t0);
  }
  return { times, lines: text.split("\n").length };
}

async function openingRounds() {
  const { server, browser, close } = await launchBuiltPage("settings");
  const first = [];
  const later = [];
  try {
    for (let round = 0; round < ROUNDS; round++) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
      const page = await context.newPage();
      await page.goto(`${server.url}/e2e-blank`);
      await page.goto(`${server.url}/index.html?view=today`);
      await page.waitForSelector("h1");
      await page.waitForTimeout(300);
      const open = () =>
        page.evaluate(
          () =>
            new Promise((resolve) => {
              const button = [...document.querySelectorAll("nav button, aside button, button")].find(
                (b) => b.textContent.trim() === "Настройки",
              );
              const t0 = performance.now();
              const done = () => {
                if (!document.querySelector("[data-settings-row]")) return false;
                document.body.getBoundingClientRect();
                resolve(performance.now() - t0);
                return true;
              };
              const observer = new MutationObserver(() => done() && observer.disconnect());
              observer.observe(document.body, { childList: true, subtree: true });
              button.click();
            }),
        );
      const back = () =>
        page.evaluate(() =>
          [...document.querySelectorAll("button")].find((b) => b.textContent.trim().startsWith("Сегодня")).click(),
        );
      first.push(await open());
      for (let i = 0; i < 3; i++) {
        await back();
        await page.waitForSelector("[data-settings-row]", { state: "detached" });
        later.push(await open());
      }
      await context.close();
    }
  } finally {
    await close();
  }
  return { first, later };
}

const tip = tooltipRounds();
console.log(`Tray tooltip over 2,000 events (${tip.lines} lines): ${fmt(stats(tip.times))}; goal under 3 ms`);
const opening = await openingRounds();
console.log(
  `Settings screen opening: first ${fmt(stats(opening.first))}; again ${fmt(stats(opening.later))}; goal under 100 ms`,
);
