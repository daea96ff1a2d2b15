// Fresh data-store modules for each test, over a TestRepository, a fake
// shell (to see the broadcasts) and an in-memory browser storage, with the
// store's notices shown as the main window shows them. A test file mocks
// "store/repository" so that getRepository answers `env.repository()`.
import { vi } from "vitest";
import { FakeStorage } from "../i18n/testStorage";
import { makeEvent } from "../model/testEvents";
import type { EventDraft } from "../model/records";
import { installFakeIpc, type FakeIpc } from "../platform/testShell";
import type { Repository } from "./repositoryTypes";
import { TestRepository } from "./testRepository";

export interface RepositoryEnv {
  repository: () => Promise<Repository>;
}

export interface StoreFixture {
  readonly repo: TestRepository;
  readonly ipc: FakeIpc;
  readonly storage: FakeStorage;
  readonly data: typeof import("./dataStore");
  readonly ui: typeof import("../ui/uiStore");
  /** Texts of the snackbars shown now. */
  toasts(): string[];
  /** Snackbars with their action labels, e.g. "Удалено [Отменить]". */
  toastsWithActions(): string[];
  broadcasts(): number;
  actions(): import("./dataStore").DataStoreState;
}

export async function freshStore(env: RepositoryEnv): Promise<StoreFixture> {
  vi.resetModules();
  const repo = new TestRepository();
  env.repository = async () => repo;
  const storage = new FakeStorage();
  vi.stubGlobal("localStorage", storage);
  const ipc = installFakeIpc();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  const data = await import("./dataStore");
  const ui = await import("../ui/uiStore");
  (await import("../flows/storeSnackbars")).showStoreSnackbars();
  return {
    repo,
    ipc,
    storage,
    data,
    ui,
    toasts: () => ui.uiStore.getState().toasts.map((t) => t.text),
    toastsWithActions: () =>
      ui.uiStore.getState().toasts.map((t) => (t.action ? `${t.text} [${t.action.label}]` : t.text)),
    broadcasts: () => ipc.calls.filter((c) => c.cmd === "plugin:event|emit").length,
    actions: () => data.dataStore.getState(),
  };
}

export function draft(fields: Partial<EventDraft> = {}): EventDraft {
  const { id: _i, createdAt: _c, updatedAt: _u, ...rest } = makeEvent();
  return { ...rest, ...fields };
}
