// @vitest-environment jsdom
import { act, lazy, Suspense } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { parseIcs } from "../../io/icsRead";
import { makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { flush, installFakeIpc, removeFakeIpc } from "../../platform/testShell";
import { button, click } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { dataStore } from "../../store/dataStore";
import { $, $all, renderView, resetViews, SCHEDULE, setData } from "../testViews";
import { ExportPanel } from "./ExportPanel";
import ImportExportView from "./ImportExportView";
import { ImportWizard } from "./ImportWizard";

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(() => {
  resetViews();
  removeFakeIpc();
  act(() => uiStore.setState({ pendingPaste: null }));
});

const TABLE =
  "Дата\tНачало\tКонец\tТема\tМесто\n27.10.2026\t09:00\t10:30\tЛекция\tАуд. 214\n\t11:00\t12:00\tСеминар\t\nxx\t\t\tБез даты\t";

function paste(box: HTMLTextAreaElement, text: string) {
  const event = new Event("paste", { bubbles: true, cancelable: true }) as Event & {
    clipboardData: { getData(type: string): string };
  };
  event.clipboardData = { getData: (type) => (type === "text/plain" ? text : "") };
  act(() => {
    box.dispatchEvent(event);
  });
}

/** Lets the page's promises and lazy modules run until `done` holds (a shared machine may take a while). */
async function waitFor(done: () => boolean): Promise<void> {
  const end = Date.now() + 10_000;
  while (!done() && Date.now() < end) await act(flush);
}

const box = () => $("textarea") as HTMLTextAreaElement;
const previewRows = () => $all("[data-preview-row]").map((r) => `${r.dataset.previewRow}: ${r.textContent}`);

describe("the paste tab", () => {
  it("opens the wizard at once on a paste into the blank box, named after the tab", () => {
    setData([]);
    act(() => dataStore.setState({ schedules: [] }));
    renderView(<ImportExportView />);
    paste(box(), TABLE);
    expect($("[data-source-name]").textContent).toBe("Вставить таблицу");
    expect(previewRows()).toEqual([
      "fresh: 27.10.2026, вт09:00–10:30ЛекцияАуд. 214",
      "fresh: 27.10.2026, вт11:00–12:00Семинар",
    ]);
    expect($("[data-row-errors]").textContent).toBe("Строка 4: не распознана дата");
    expect($("[data-counts]").textContent).toContain("Будет добавлено: 2 события");
    expect(button("Импортировать 2 события")?.disabled).toBe(false);
    // With no schedules the target is a new one named after the source.
    expect(($('input[aria-label="Название расписания"]') as HTMLInputElement).value).toBe("Вставить таблицу");
  });

  it("takes the palette's paste into the box without parsing it", () => {
    setData([]);
    act(() => uiStore.getState().setPendingPaste("Тема\nЛекция"));
    renderView(<ImportExportView />);
    expect(box().value).toBe("Тема\nЛекция");
    expect(uiStore.getState().pendingPaste).toBeNull();
    expect(document.querySelector("[data-source-name]")).toBeNull();
    click(button("Разобрать"));
    // A title without a date column: nothing to import and the warning in the list.
    expect($("[data-preview-empty]").textContent).toBe("Укажите колонку с датой");
    expect(button("Импортировать 0 событий")?.disabled).toBe(true);
    click(button("Назад"));
    expect(box().value).toBe("");
  });

  it("drops the source and the tab when another view is chosen", () => {
    setData([]);
    act(() => uiStore.setState({ view: "import" }));
    renderView(<ImportExportView />);
    paste(box(), TABLE);
    act(() => uiStore.getState().go("week"));
    act(() => uiStore.getState().go("import"));
    expect(document.querySelector("[data-source-name]")).toBeNull();
    expect(box().value).toBe("");
  });

  it("drops them too when the chosen view was still loading as the screen came back", () => {
    // The screens share a boundary; a view whose module has not come yet keeps
    // the screen before it mounted, hidden, until it is there.
    const Loading = lazy(() => new Promise<never>(() => undefined));
    function Screens() {
      const view = uiStore((s) => s.view);
      return <Suspense fallback={null}>{view === "import" ? <ImportExportView /> : <Loading />}</Suspense>;
    }
    setData([]);
    act(() => uiStore.setState({ view: "import" }));
    renderView(<Screens />);
    paste(box(), TABLE);
    expect(document.querySelector("[data-source-name]")).not.toBeNull();
    act(() => uiStore.getState().go("week"));
    act(() => uiStore.getState().go("import"));
    expect(document.querySelector("[data-source-name]")).toBeNull();
    expect(box().value).toBe("");
  });

  it("brings a palette paste made while the wizard is shown to the paste box", () => {
    setData([]);
    renderView(<ImportExportView />);
    paste(box(), TABLE);
    act(() => uiStore.getState().setPendingPaste("Тема\nДругое"));
    expect(document.querySelector("[data-source-name]")).toBeNull();
    expect(box().value).toBe("Тема\nДругое");
    expect(uiStore.getState().pendingPaste).toBeNull();
  });
});

describe("the wizard", () => {
  it("lists the duplicates of a table imported before, struck through, with the commit disabled", () => {
    const stored = [
      makeEvent({
        id: "a",
        scheduleId: SCHEDULE.id,
        title: "Лекция",
        start: "2026-10-27T09:00",
        end: "2026-10-27T10:30",
        location: "Ауд. 214",
      }),
    ];
    setData(stored);
    const table = [
      ["Дата", "Начало", "Конец", "Тема", "Место"],
      ["27.10.2026", "09:00", "10:30", "Лекция", "Ауд. 214"],
    ];
    renderView(<ImportWizard source={{ kind: "table", table, name: "x" }} onBack={() => undefined} />);
    expect(previewRows()).toEqual(["duplicate: 27.10.2026, вт09:00–10:30ЛекцияАуд. 214"]);
    expect($("[data-counts]").textContent).toContain("1 повтор пропущено");
    expect(button("Импортировать 0 событий")?.disabled).toBe(true);
  });

  it("shows an iCalendar event edited since as an update, and the skipped count", () => {
    const ics = [
      "BEGIN:VEVENT",
      "UID:u1",
      "DTSTART:20261027T090000",
      "DTEND:20261027T100000",
      "SUMMARY:Лекция",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:u2",
      "SUMMARY:Без начала",
      "END:VEVENT",
    ].join("\n");
    const { drafts, skipped } = parseIcs(ics, "");
    setData([
      makeEvent({
        id: "a",
        scheduleId: SCHEDULE.id,
        title: "Лекция",
        start: "2026-10-27T11:00",
        end: "2026-10-27T12:00",
        sourceKey: "ics:u1",
      }),
    ]);
    renderView(<ImportWizard source={{ kind: "ics", drafts, skipped, name: "Календарь" }} onBack={() => undefined} />);
    expect($("[data-counts]").textContent).toContain("Обновится: 1 событие");
    expect($("[data-counts]").textContent).toContain("1 событие пропущено (нет даты начала или отменено)");
    expect($("[data-update-row]").textContent).toBe("Лекция27.10, вт 11:00–12:0009:00–10:00");
    expect(button("Обновить 1 событие")?.disabled).toBe(false);
    click($('button[aria-label="Обновлять изменённые события"]'));
    expect(button("Импортировать 0 событий")?.disabled).toBe(true);
  });
});

describe("the export tab", () => {
  it("shows the date of the last automatic backup, and none without the shell", async () => {
    setData([]);
    renderView(<ExportPanel />);
    expect($("[data-last-backup]").textContent).toBe("Автобэкапов пока нет");
    resetViews();
    installFakeIpc((cmd) => (cmd === "last_backup" ? "trelvik-2026-10-27.json" : null));
    renderView(<ExportPanel />);
    await waitFor(() => $("[data-last-backup]").textContent !== "Автобэкапов пока нет");
    expect($("[data-last-backup]").textContent).toBe("Последний автобэкап: 27 октября 2026");
  });

  it("saves the visible schedules as a calendar file where the save dialog points", async () => {
    const ipc = installFakeIpc((cmd) => (cmd === "plugin:dialog|save" ? "/tmp/out.ics" : null));
    setData([
      makeEvent({ id: "a", scheduleId: SCHEDULE.id, title: "Лекция" }),
      makeEvent({ id: "b", scheduleId: "hidden-or-gone", title: "Чужое" }),
    ]);
    renderView(<ExportPanel />);
    click(button("Календарь .icsДля других календарей и телефона. Только видимые расписания."));
    await waitFor(() => uiStore.getState().toasts.some((t) => t.text.startsWith("Сохранено")));
    const write = ipc.calls.find((c) => c.cmd === "plugin:fs|write_text_file");
    const text = new TextDecoder().decode(write?.args as Uint8Array);
    expect(write?.headers.path).toBe(encodeURIComponent("/tmp/out.ics"));
    expect(text).toContain("SUMMARY:Лекция\r\n");
    expect(text).not.toContain("Чужое");
    expect(uiStore.getState().toasts.map((t) => t.text)).toContain("Сохранено: /tmp/out.ics");
  });
});
