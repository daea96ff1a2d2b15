// A main window on a known data set at a fixed moment: Wednesday 4 March 2026,
// 10:00 local time. Run under TZ=Europe/Moscow like the page's unit tests.
import type { Page } from "playwright-core";
import { eventDraft } from "../src/model/records";
import { openPage, type OpenedPage } from "./harness";

export const NOW = "2026-03-04T10:00:00";

export interface StoredEvent {
  id: string;
  scheduleId: string;
  title: string;
  start: string;
  end: string;
  allDay: boolean;
  recurrence: Record<string, unknown>;
  location: string;
  note: string;
  url: string;
  tags: readonly string[];
  exceptions: readonly string[];
  done: readonly string[];
  summaries: Record<string, string>;
  remindMin: number | null;
  sourceKey: string | null;
  createdAt: string;
  updatedAt: string;
}

export function storedEvent(
  fields: Partial<StoredEvent> & Pick<StoredEvent, "id" | "title" | "start" | "end">,
): StoredEvent {
  return {
    ...eventDraft({ scheduleId: "s1", start: fields.start, end: fields.end }),
    createdAt: "2026-03-01T00:00:00.000Z",
    updatedAt: "2026-03-01T00:00:00.000Z",
    ...fields,
  };
}

export const schedule = {
  id: "s1",
  name: "Учёба",
  color: "#8E4EC6",
  icon: "🎓",
  visible: true,
  position: 0,
  createdAt: "2026-03-01T00:00:00.000Z",
};

/** A weekly series on Monday and Wednesday at 12:00 and a one-off meeting today at 15:00. */
export const standardEvents: StoredEvent[] = [
  storedEvent({
    id: "series",
    title: "Лекция",
    start: "2026-03-02T12:00",
    end: "2026-03-02T13:00",
    recurrence: { kind: "weekly", days: [1, 3], interval: 1 },
  }),
  storedEvent({ id: "one", title: "Встреча", start: "2026-03-04T15:00", end: "2026-03-04T16:00" }),
];

export interface AppOptions {
  lang?: "ru" | "en";
  schedules?: unknown[];
  events?: StoredEvent[];
  links?: unknown[];
  notes?: unknown[];
  settings?: Record<string, unknown>;
  view?: string;
  /** Files the page is refused from its start on (a preload cannot fetch them first). */
  refuse?: RegExp;
}

export interface App extends OpenedPage {
  /** The data set as the page stored it last. */
  stored(): Promise<{
    schedules: { id: string; visible: boolean }[];
    events: StoredEvent[];
    notes: { id: string; title: string; content: string; updatedAt: string }[];
  }>;
}

export async function openApp(options: AppOptions = {}): Promise<App> {
  const data = {
    schedules: options.schedules ?? [schedule],
    events: options.events ?? standardEvents,
    links: options.links ?? [],
    notes: options.notes ?? [],
    settings: { language: options.lang ?? "ru", ...options.settings },
  };
  const p = await openPage({
    query: `view=${options.view ?? "today"}`,
    storage: {
      "trelvik.lang": options.lang ?? "ru",
      "trelvik.seeded": "1",
      "trelvik.preview-data": JSON.stringify(data),
    },
  });
  try {
    await p.page.clock.install({ time: new Date(NOW) });
    if (options.refuse) await p.page.route(options.refuse, (route) => route.abort());
    await p.page.reload();
    await p.page.locator("aside nav").waitFor();
  } catch (e) {
    await p.close();
    throw e;
  }
  const stored = () => p.page.evaluate(() => JSON.parse(localStorage.getItem("trelvik.preview-data") ?? "{}"));
  return { ...p, stored };
}

/** Runs the body on a fresh app and always closes it. */
export async function withApp(options: AppOptions, body: (app: App) => Promise<void>): Promise<void> {
  const app = await openApp(options);
  try {
    await body(app);
  } finally {
    await app.close();
  }
}

export function dialog(page: Page, name: string) {
  return page.getByRole("dialog", { name });
}

/** A key press as a layout gives it: the physical key and the character it types. */
export async function pressInLayout(
  page: Page,
  code: string,
  key: string,
  modifiers: { ctrl?: boolean; shift?: boolean } = {},
) {
  await page.evaluate(
    ([c, k, ctrl, shift]) => {
      const target = document.activeElement ?? document.body;
      target.dispatchEvent(
        new KeyboardEvent("keydown", {
          code: c,
          key: k,
          ctrlKey: ctrl,
          shiftKey: shift,
          bubbles: true,
          cancelable: true,
        }),
      );
    },
    [code, key, modifiers.ctrl === true, modifiers.shift === true] as const,
  );
}
