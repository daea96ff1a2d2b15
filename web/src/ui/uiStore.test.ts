import { describe, expect, it } from "vitest";
import { makeOccurrence } from "../model/expansion";
import { at, makeEvent } from "../model/testEvents";
import type { Occurrence } from "../model/records";
import {
  TAG_FILTER_STORAGE_KEY,
  createUiStore,
  initialView,
  loadTagFilter,
  viewOrder,
  type EditorTarget,
  type UiEnvironment,
} from "./uiStore";

class MemoryStorage {
  readonly items = new Map<string, string>();
  refuse = false;
  getItem(key: string): string | null {
    if (this.refuse) throw new DOMException("denied", "SecurityError");
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.refuse) throw new DOMException("denied", "QuotaExceededError");
    this.items.set(key, value);
  }
}

const LOADED = at("2026-03-04T09:30");

function env(storage: MemoryStorage = new MemoryStorage(), search = ""): UiEnvironment {
  return { search, storage: () => storage, now: () => LOADED };
}

function occurrence(id: string, date: string): Occurrence {
  const event = makeEvent({ id, start: `${date}T10:00`, end: `${date}T11:00` });
  return makeOccurrence(event, at(date), at(`${date}T10:00`), 60 * 60_000);
}

describe("initial state", () => {
  it.each([
    ["", "home"],
    ["?view=week", "week"],
    ["?view=settings&x=1", "settings"],
    ["?x=1&view=import", "import"],
    ["?view=Week", "home"],
    ["?view=", "home"],
    ["?view=nowhere", "home"],
    ["?view=constructor", "home"],
  ])("view from %j is %s", (search, view) => {
    expect(initialView(search)).toBe(view);
  });

  it.each(viewOrder)("a start on ?view=%s opens that screen", (view) => {
    expect(initialView(`?view=${view}`)).toBe(view);
  });

  it("starts at the load moment with nothing open", () => {
    const s = createUiStore(env(new MemoryStorage(), "?view=month")).getState();
    expect(s).toMatchObject({
      view: "month",
      editor: null,
      palette: false,
      confirm: null,
      series: null,
      toasts: [],
      pendingPaste: null,
      tagFilter: [],
      selection: [],
      freeTime: false,
      zen: false,
    });
    expect(s.cursor).toBe(LOADED);
  });
});

describe("tag filter in browser storage", () => {
  it.each([
    ["missing", null, []],
    ["an array of texts", '["a","b"]', ["a", "b"]],
    ["non-text members dropped", '[1, "a", null, {"x":1}, ["b"], "c"]', ["a", "c"]],
    ["an object", "{}", []],
    ["a text", '"a"', []],
    ["null", "null", []],
    ["invalid JSON", "[a", []],
    ["empty text", "", []],
  ])("%s", (_name, stored, expected) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.items.set(TAG_FILTER_STORAGE_KEY, stored);
    expect(loadTagFilter(storage)).toEqual(expected);
    expect(createUiStore(env(storage)).getState().tagFilter).toEqual(expected);
  });

  it("survives a restart: toggles are written and read back", () => {
    const storage = new MemoryStorage();
    const store = createUiStore(env(storage));
    store.getState().toggleTag("work");
    store.getState().toggleTag("gym");
    store.getState().toggleTag("work");
    expect(store.getState().tagFilter).toEqual(["gym"]);
    expect(storage.items.get(TAG_FILTER_STORAGE_KEY)).toBe('["gym"]');
    expect(createUiStore(env(storage)).getState().tagFilter).toEqual(["gym"]);

    store.getState().clearTags();
    expect(storage.items.get(TAG_FILTER_STORAGE_KEY)).toBe("[]");
    expect(store.getState().tagFilter).toEqual([]);
  });

  it("lives in memory only when storage refuses", () => {
    const storage = new MemoryStorage();
    storage.refuse = true;
    const store = createUiStore(env(storage));
    expect(store.getState().tagFilter).toEqual([]);
    store.getState().toggleTag("a");
    expect(store.getState().tagFilter).toEqual(["a"]);
    store.getState().clearTags();
    expect(store.getState().tagFilter).toEqual([]);
  });

  it("works without any storage", () => {
    const store = createUiStore({ search: "", storage: () => null, now: () => LOADED });
    store.getState().toggleTag("a");
    expect(store.getState().tagFilter).toEqual(["a"]);
  });
});

describe("actions", () => {
  it("go keeps the selection on the same view and empties it on another", () => {
    const store = createUiStore(env(new MemoryStorage(), "?view=week"));
    store.getState().toggleSelect(occurrence("e1", "2026-03-04"));
    const cursor = at("2026-04-01");
    store.getState().go("week", cursor);
    expect(store.getState().selection).toHaveLength(1);
    expect(store.getState().cursor).toBe(cursor);
    store.getState().go("month");
    expect(store.getState()).toMatchObject({ view: "month", selection: [], cursor });
  });

  it("toggleSelect tells occurrences apart by their key", () => {
    const store = createUiStore(env());
    const a = occurrence("e1", "2026-03-04");
    const sameKey = occurrence("e1", "2026-03-04");
    const otherDay = occurrence("e1", "2026-03-05");
    store.getState().toggleSelect(a);
    store.getState().toggleSelect(otherDay);
    expect(store.getState().selection.map((o) => o.key)).toEqual([a.key, otherDay.key]);
    store.getState().toggleSelect(sameKey);
    expect(store.getState().selection.map((o) => o.key)).toEqual([otherDay.key]);
    store.getState().clearSelection();
    expect(store.getState().selection).toEqual([]);
  });

  it("opening the editor closes the palette", () => {
    const store = createUiStore(env());
    const { id: _id, createdAt: _c, updatedAt: _u, ...draft } = makeEvent();
    const target: EditorTarget = { id: null, draft };
    store.getState().setPalette(true);
    store.getState().openEditor(target);
    expect(store.getState()).toMatchObject({ editor: target, palette: false });
    store.getState().closeEditor();
    expect(store.getState().editor).toBeNull();
  });
});
