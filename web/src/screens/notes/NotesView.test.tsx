// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Note } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import { button, click, pressEscape } from "../../ui/testRender";
import { uiStore } from "../../ui/uiStore";
import { renderView, resetViews, setData, settle } from "../testViews";
import NotesView from "./NotesView";

const doc = (text: string) =>
  JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });
const note = (id: string, title: string, updatedAt: string): Note => ({
  id,
  title,
  scheduleId: null,
  content: doc(title),
  createdAt: updatedAt,
  updatedAt,
});

function show(notes: Note[], storage: Record<string, string> = {}) {
  localStorage.clear();
  for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
  setData([]);
  act(() => dataStore.setState({ notes }));
  act(() => uiStore.setState({ view: "notes", zen: false, confirm: null }));
  renderView(<NotesView />);
}

afterEach(() => {
  resetViews();
  vi.useRealTimers();
});

const titleBox = () => document.querySelector<HTMLInputElement>('input[aria-label="Название конспекта"]')!;

describe("the notes screen", () => {
  it("opens the stored note, else the newest, and hides the summaries panel only for a stored 0", () => {
    show([note("a", "Старый", "2026-03-01T00:00:00.000Z"), note("b", "Новый", "2026-03-02T00:00:00.000Z")]);
    expect(titleBox().value).toBe("Новый");
    expect(document.querySelector('aside[aria-label="Итоги занятий"]')).not.toBeNull();
    resetViews();
    show([note("a", "Старый", "2026-03-01T00:00:00.000Z"), note("b", "Новый", "2026-03-02T00:00:00.000Z")], {
      "trelvik.note": "a",
      "trelvik.notes-panel": "0",
    });
    expect(titleBox().value).toBe("Старый");
    expect(document.querySelector('aside[aria-label="Итоги занятий"]')).toBeNull();
  });

  it("deletes after the question and drops the change still waiting, so nothing writes the note back", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    show([note("a", "Один", "2026-03-01T00:00:00.000Z"), note("b", "Два", "2026-03-02T00:00:00.000Z")]);
    act(() => {
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      set.call(titleBox(), "Два с правкой");
      titleBox().dispatchEvent(new Event("input", { bubbles: true }));
    });
    click(button("Удалить конспект"));
    const question = uiStore.getState().confirm;
    // The question names the stored title: the edit has not been written yet.
    expect(question?.text).toBe("«Два» будет удалён без возможности восстановления.");
    act(() => question?.resolve(true));
    await settle();
    await act(async () => void (await vi.advanceTimersByTimeAsync(1000)));
    await settle();
    expect(dataStore.getState().notes.map((n) => n.id)).toEqual(["a"]);
    expect(titleBox().value).toBe("Один");
  });

  it("goes full screen and leaves it by Escape anywhere", () => {
    show([note("a", "Один", "2026-03-01T00:00:00.000Z")]);
    click(button("На весь экран"));
    expect(uiStore.getState().zen).toBe(true);
    expect(document.querySelector('nav[aria-label="Конспекты"]')).toBeNull();
    pressEscape(document.body);
    expect(uiStore.getState().zen).toBe(false);
  });
});
