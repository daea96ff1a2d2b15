// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Template } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import { button, click } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { $all, renderView, resetViews, setData, settle } from "../testViews";
import SettingsView from "./SettingsView";

beforeAll(() => {
  Element.prototype.scrollIntoView ??= () => undefined;
  Element.prototype.hasPointerCapture ??= () => false;
});
afterEach(() => {
  resetViews();
  act(() => uiStore.setState({ toasts: [] }));
});

const rows = () => $all("[data-settings-row]").map((r) => r.getAttribute("data-settings-row"));
const settings = () => dataStore.getState().settings;

function openTab(label: string) {
  const tab = $all('[role="tab"]').find((t) => t.textContent === label);
  if (!tab) throw new Error(`no tab ${label}`);
  // The tabs primitive switches on a pointer press.
  act(() => {
    tab.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    tab.focus();
  });
}

function key(code: string, mods: KeyboardEventInit = {}) {
  act(() => {
    window.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true, cancelable: true, ...mods }));
  });
}

describe("SettingsView", () => {
  it("hides the auto-close row in the system style and names the desktop, not Windows", async () => {
    setData([], { notifyStyle: "system" });
    renderView(<SettingsView />);
    openTab("Уведомления");
    expect(rows()).toEqual(["Напоминать до начала", "Вид уведомлений", "Таймер фокуса", "План на день"]);
    expect(document.body.textContent).not.toContain("Windows");
    act(() => void dataStore.getState().updateSettings({ notifyStyle: "trelvik" }));
    await settle();
    expect(rows()).toContain("Автозакрытие уведомлений");
    openTab("Система");
    expect(rows()).toContain("Запускать при входе в систему");
  });

  it("records a shortcut: modifiers alone and bare letters keep recording, Escape cancels, Shift alone is explained, a full combination is saved", async () => {
    setData([], { globalShortcut: "Ctrl+Alt+S" });
    renderView(<SettingsView />);
    openTab("Система");
    const recorder = () => button("Показать или скрыть окно")!;
    let seenByOthers = 0;
    const other = () => seenByOthers++;
    window.addEventListener("keydown", other);
    try {
      click(recorder());
      expect(recorder().textContent).toBe("Нажмите сочетание…");
      key("ControlLeft", { ctrlKey: true });
      key("KeyQ");
      expect(recorder().textContent).toBe("Нажмите сочетание…");
      key("Escape");
      expect(recorder().textContent).toBe("CtrlAltS");
      // Shift alone is recorded, and the screen says why it is not taken.
      click(recorder());
      key("KeyQ", { shiftKey: true });
      await settle();
      expect(settings().globalShortcut).toBe("Ctrl+Alt+S");
      expect(uiStore.getState().toasts.map((t) => t.text)).toEqual([
        "С одним Shift клавиша пропадёт из набора текста в других программах — добавьте Ctrl, Alt или Super",
      ]);
      click(recorder());
      key("KeyK", { ctrlKey: true, altKey: true });
      await settle();
      expect(settings().globalShortcut).toBe("Ctrl+Alt+K");
      expect(seenByOthers).toBe(0);
      expect(recorder().textContent).toBe("CtrlAltK");
    } finally {
      window.removeEventListener("keydown", other);
    }
  });

  it("deleting the last template shows the empty text at once", async () => {
    const template: Template = {
      id: "t1",
      name: "Лекция",
      title: "Лекция",
      durationMin: 90,
      scheduleId: "nope",
      location: "",
      url: "",
      tags: ["учёба"],
      note: "",
      remindMin: null,
    };
    setData([], { templates: [template] });
    renderView(<SettingsView />);
    openTab("Шаблоны");
    expect(document.body.textContent).toContain("1 ч 30 мин · #учёба");
    click(button("Удалить шаблон"));
    await settle();
    expect(document.body.textContent).toContain("Шаблонов пока нет");
  });
});
