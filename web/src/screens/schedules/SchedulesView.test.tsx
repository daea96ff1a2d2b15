// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { at, makeEvent } from "../../model/testEvents";
import { requireTimeZone, TEST_ZONE } from "../../model/testZone";
import { dataStore } from "../../store/dataStore";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { button, click, typeInto } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { $, $all, renderView, resetViews, SCHEDULE, setData, settle } from "../testViews";
import SchedulesView from "./SchedulesView";

const backups = vi.hoisted(() => ({ written: [] as string[][], failure: null as Error | null }));
vi.mock("../../io/backupCommands", () => ({
  ensureTodaysBackup: async (_now: Date, snapshot: () => { schedules: { id: string }[] }) => {
    if (backups.failure) throw backups.failure;
    backups.written.push(snapshot().schedules.map((s) => s.id));
  },
}));

beforeAll(() => requireTimeZone(TEST_ZONE));
afterEach(() => {
  backups.written = [];
  backups.failure = null;
  resetViews();
  act(() => uiStore.setState({ confirm: null, toasts: [] }));
  vi.useRealTimers();
});

const names = () => $all("[data-schedule-name]").map((b) => b.textContent);
const input = () => document.querySelector<HTMLInputElement>("[data-schedule] input");

function show(events = [makeEvent({ id: "a" })]) {
  setData(events);
  renderView(
    <>
      <SchedulesView />
      <ConfirmDialog />
    </>,
  );
}

function keyDown(el: Element, key: string) {
  act(() => {
    el.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  });
}

function startRename() {
  act(() => $("[data-schedule-name]").dispatchEvent(new MouseEvent("dblclick", { bubbles: true })));
  return input()!;
}

describe("renaming in place", () => {
  it("writes a trimmed new name on Enter", async () => {
    show();
    const box = startRename();
    expect(document.activeElement).toBe(box);
    expect(box.value).toBe("Учёба");
    typeInto(box, "  Работа ");
    keyDown(box, "Enter");
    await settle();
    expect(dataStore.getState().schedules[0].name).toBe("Работа");
    expect(names()).toEqual(["Работа"]);
  });

  it.each([
    ["spaces only", "   ", "Enter"],
    ["the same name", "Учёба", "Enter"],
    ["a new name dropped with Escape", "Другое", "Escape"],
  ])("writes nothing for %s", async (_case, typed, key) => {
    show();
    // Any write makes a new record, so the stored one stays the very same object.
    const before = dataStore.getState().schedules[0];
    const box = startRename();
    typeInto(box, typed);
    keyDown(box, key);
    await settle();
    expect(dataStore.getState().schedules[0]).toBe(before);
    expect(names()).toEqual(["Учёба"]);
    // The next rename starts from the stored name again.
    expect(startRename().value).toBe("Учёба");
  });

  it("opens a new schedule's card in rename mode with the default name", async () => {
    show();
    click(button("Новое расписание"));
    await settle();
    const added = dataStore.getState().schedules[1];
    expect([added.name, added.icon]).toEqual(["Новое расписание", "📅"]);
    const box = $(`[data-schedule="${added.id}"] input`) as HTMLInputElement;
    expect([document.activeElement, box.value]).toEqual([box, "Новое расписание"]);
  });
});

describe("progress of a card", () => {
  it("counts past unmarked occurrences as missed", () => {
    vi.useFakeTimers({ now: at("2026-03-20T12:00"), toFake: ["Date"] });
    show([
      makeEvent({
        id: "d",
        start: "2026-03-02T10:00",
        end: "2026-03-02T11:00",
        recurrence: { kind: "daily", interval: 1, until: "2026-03-05" },
      }),
    ]);
    expect($("[data-schedule-progress]").textContent).toBe("пройдено 0 из 4 · 0% · 4 без отметки");
  });

  it("names the number of events when there is no occurrence", () => {
    show([makeEvent({ id: "bad", start: "not a date" })]);
    expect($("[data-schedule-progress]").textContent).toBe("1 событие");
  });

  it("dims a hidden schedule", () => {
    setData([]);
    act(() => dataStore.setState({ schedules: [{ ...SCHEDULE, visible: false }] }));
    renderView(<SchedulesView />);
    expect($("[data-schedule]").className).toContain("opacity-60");
  });
});

describe("deleting a schedule", () => {
  /** Asks to delete the schedule; the question stays open. */
  // Wrapped, so awaiting the import does not also await the answer.
  async function askDelete(): Promise<{ answer: Promise<boolean> }> {
    const { confirmDeleteSchedule } = await import("./deleteSchedule");
    let answer!: Promise<boolean>;
    act(() => {
      answer = confirmDeleteSchedule(SCHEDULE);
    });
    return { answer };
  }

  async function deleteConfirmed(): Promise<void> {
    const { answer } = await askDelete();
    click(button("Удалить"));
    await act(async () => {
      await answer;
    });
  }

  const five = Array.from({ length: 5 }, (_, i) => makeEvent({ id: `e${i}` }));

  it("asks with the number of events; cancelling keeps everything", async () => {
    show(five);
    const { answer } = await askDelete();
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain(
      "«Учёба» и 5 событий в нём будут удалены.",
    );
    click(button("Отмена"));
    await expect(answer).resolves.toBe(false);
    expect(dataStore.getState().events).toHaveLength(5);
    expect(backups.written).toEqual([]);
  });

  it("deletes nothing when today's backup cannot be written", async () => {
    show(five);
    backups.failure = new Error("disk full");
    await deleteConfirmed();
    expect(dataStore.getState().events).toHaveLength(5);
    expect(uiStore.getState().toasts.map((t) => t.text)).toEqual(["Не удалось сохранить: disk full"]);
  });

  it("removes the schedule with its events once confirmed; undo brings them back", async () => {
    show(five);
    await deleteConfirmed();
    expect([dataStore.getState().schedules.length, dataStore.getState().events.length]).toEqual([0, 0]);
    // Today's backup was made from the data before the delete.
    expect(backups.written).toEqual([[SCHEDULE.id]]);
    expect(document.body.textContent).toContain("Пока ни одного расписания");
    await act(() => dataStore.getState().undo());
    expect([dataStore.getState().schedules.length, dataStore.getState().events.length]).toEqual([1, 5]);
  });
});
