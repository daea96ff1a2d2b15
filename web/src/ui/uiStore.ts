// State of the main window's page that is not user data: the screen, the
// calendar cursor, open dialogs, snackbars, the selection and the tag filter.
import { create, type StoreApi, type UseBoundStore } from "zustand";
import type { EventDraft, Occurrence } from "../model/records";
import { viewOrder } from "./views.js";

export { viewOrder };

export type ViewId = (typeof viewOrder)[number];

export function isViewId(value: unknown): value is ViewId {
  return typeof value === "string" && (viewOrder as readonly string[]).includes(value);
}

export interface EditorTarget {
  /** null for a new event. */
  readonly id: string | null;
  readonly draft: EventDraft;
  /** "yyyy-MM-dd" when opened on one occurrence of a series. */
  readonly occurrenceDate?: string;
}

export interface ConfirmRequest {
  readonly title: string;
  readonly text: string;
  readonly ok: string;
  readonly danger: boolean;
  resolve(value: boolean): void;
}

export type SeriesScope = "one" | "all";

export interface SeriesRequest {
  resolve(value: SeriesScope | null): void;
}

export interface SnackbarAction {
  readonly label: string;
  run(): void;
  /**
   * For an action that can lapse (an undo once other steps followed): calls
   * `lapsed` when it no longer does what its label says, at once when that is
   * so already; answers the function that stops watching.
   */
  watch?(lapsed: () => void): () => void;
}

export interface Snackbar {
  readonly id: number;
  readonly text: string;
  readonly action?: SnackbarAction;
}

export interface UiState {
  view: ViewId;
  cursor: Date;
  editor: EditorTarget | null;
  palette: boolean;
  confirm: ConfirmRequest | null;
  series: SeriesRequest | null;
  toasts: readonly Snackbar[];
  pendingPaste: string | null;
  tagFilter: readonly string[];
  selection: readonly Occurrence[];
  freeTime: boolean;
  zen: boolean;
}

export interface UiActions {
  go(view: ViewId, cursor?: Date): void;
  setCursor(date: Date): void;
  openEditor(target: EditorTarget): void;
  closeEditor(): void;
  setPalette(open: boolean): void;
  setPendingPaste(text: string | null): void;
  toggleTag(tag: string): void;
  clearTags(): void;
  toggleSelect(occurrence: Occurrence): void;
  clearSelection(): void;
  setFreeTime(open: boolean): void;
  setZen(on: boolean): void;
}

export type UiStore = UseBoundStore<StoreApi<UiState & UiActions>>;

export const TAG_FILTER_STORAGE_KEY = "trelvik.tag-filter";

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

/** Missing, unreadable or ill-shaped storage gives the empty filter; non-text members are dropped. */
export function loadTagFilter(storage: Storage | null | undefined): string[] {
  let raw: string | null | undefined;
  try {
    raw = storage?.getItem(TAG_FILTER_STORAGE_KEY);
  } catch {
    return [];
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw ?? "[]");
  } catch {
    return [];
  }
  return Array.isArray(parsed) ? parsed.filter((t): t is string => typeof t === "string") : [];
}

/** A refused write keeps the filter in memory only. */
export function saveTagFilter(storage: Storage | null | undefined, tags: readonly string[]): void {
  try {
    storage?.setItem(TAG_FILTER_STORAGE_KEY, JSON.stringify(tags));
  } catch {
    // ignored: the filter still works for this page's life
  }
}

/** The `view` query parameter when it names a screen, else "home". */
export function initialView(search: string): ViewId {
  const view = new URLSearchParams(search).get("view");
  return isViewId(view) ? view : "home";
}

export interface UiEnvironment {
  readonly search: string;
  storage(): Storage | null | undefined;
  now(): Date;
}

function browserStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export const browserUiEnvironment: UiEnvironment = {
  search: typeof location === "undefined" ? "" : location.search,
  storage: browserStorage,
  now: () => new Date(),
};

export function createUiStore(env: UiEnvironment = browserUiEnvironment): UiStore {
  return create<UiState & UiActions>()((set, get) => ({
    view: initialView(env.search),
    cursor: env.now(),
    editor: null,
    palette: false,
    confirm: null,
    series: null,
    toasts: [],
    pendingPaste: null,
    tagFilter: loadTagFilter(env.storage()),
    selection: [],
    freeTime: false,
    zen: false,

    go: (view, cursor) =>
      set((s) => ({
        view,
        cursor: cursor ?? s.cursor,
        selection: view === s.view ? s.selection : [],
      })),
    setCursor: (date) => set({ cursor: date }),
    openEditor: (target) => set({ editor: target, palette: false }),
    closeEditor: () => set({ editor: null }),
    setPalette: (open) => set({ palette: open }),
    setPendingPaste: (text) => set({ pendingPaste: text }),
    toggleTag: (tag) => {
      const current = get().tagFilter;
      const next = current.includes(tag) ? current.filter((t) => t !== tag) : [...current, tag];
      saveTagFilter(env.storage(), next);
      set({ tagFilter: next });
    },
    clearTags: () => {
      saveTagFilter(env.storage(), []);
      set({ tagFilter: [] });
    },
    toggleSelect: (occurrence) =>
      set((s) => ({
        selection: s.selection.some((o) => o.key === occurrence.key)
          ? s.selection.filter((o) => o.key !== occurrence.key)
          : [...s.selection, occurrence],
      })),
    clearSelection: () => set({ selection: [] }),
    setFreeTime: (open) => set({ freeTime: open }),
    setZen: (on) => set({ zen: on }),
  }));
}

/** The page's one UI store. */
export const uiStore: UiStore = createUiStore();
