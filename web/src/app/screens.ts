// Where the main window finds its screens and dialogs: one table the compiler
// checks, so a module that is renamed or moved fails the build instead of
// leaving a gap. Home (the first screen of a start) and Today belong to the
// root's own module, so the first screen costs no fetch of its own after the
// root's; every other one is a module of its own, loaded the first time it is
// shown.
import { lazy, type ComponentProps, type ComponentType } from "react";
import HomeView from "../screens/home/HomeView";
import TodayView from "../screens/today/TodayView";
import type { ViewId } from "../ui/uiStore";

const eager = { HomeView, TodayView };

const loaders = {
  WeekView: () => import("../screens/week/WeekView"),
  MonthView: () => import("../screens/month/MonthView"),
  AgendaView: () => import("../screens/agenda/AgendaView"),
  LinksView: () => import("../screens/links/LinksView"),
  StatsView: () => import("../screens/stats/StatsView"),
  NotesView: () => import("../screens/notes/NotesView"),
  SchedulesView: () => import("../screens/schedules/SchedulesView"),
  ImportExportView: () => import("../screens/import/ImportExportView"),
  SettingsView: () => import("../screens/settings/SettingsView"),
  EventEditor: () => import("../editor/EventEditor"),
  CommandPalette: () => import("../screens/palette/CommandPalette"),
  FreeTimeDialog: () => import("../screens/free/FreeTimeDialog"),
  RecoveryScreen: () => import("../screens/recovery/RecoveryScreen"),
};

type Eager = typeof eager;
type Loaders = typeof loaders;
export type ModuleName = keyof Eager | keyof Loaders;
type PropsOf<N extends ModuleName> = N extends keyof Eager
  ? ComponentProps<Eager[N]>
  : N extends keyof Loaders
    ? ComponentProps<Awaited<ReturnType<Loaders[N]>>["default"]>
    : never;

export const screenNames: Record<ViewId, ModuleName> = {
  home: "HomeView",
  today: "TodayView",
  week: "WeekView",
  month: "MonthView",
  agenda: "AgendaView",
  links: "LinksView",
  stats: "StatsView",
  notes: "NotesView",
  schedules: "SchedulesView",
  import: "ImportExportView",
  settings: "SettingsView",
};

const isEager = (name: ModuleName): name is keyof Eager => Object.hasOwn(eager, name);

function load(name: keyof Loaders): Promise<ComponentType<object>> {
  return loaders[name]().then((module) => module.default as ComponentType<object>);
}

// The component handed out for each name: once drawn, a name keeps its
// component, or React would mount the screen afresh and lose its state.
const cache = new Map<ModuleName, ComponentType<object>>();
const prepared = new Map<ModuleName, ComponentType<object>>();

/** The component of a screen or dialog module. */
export function moduleComponent<N extends ModuleName>(name: N): ComponentType<PropsOf<N>> {
  let component = cache.get(name);
  if (!component) {
    // Loaded ahead: drawn at once, with no Suspense fallback in between.
    component = prepared.get(name);
    if (!component && isEager(name)) component = eager[name] as ComponentType<object>;
    else if (!component) {
      const lazyName = name as keyof Loaders;
      component = lazy(async () => {
        try {
          return { default: await load(lazyName) };
        } catch (failure) {
          // The next opening tries again instead of showing the same failure for good.
          cache.delete(name);
          throw failure;
        }
      });
    }
    cache.set(name, component);
  }
  return component as ComponentType<PropsOf<N>>;
}

/** Loads the modules without showing them, so their first opening is quick; failures wait for that opening. */
export function preloadModules(
  names: readonly (keyof Loaders)[] = ["EventEditor", "WeekView", "MonthView", "CommandPalette"],
): void {
  for (const name of names) void loaders[name]().catch(() => undefined);
}

/**
 * Loads a module before it is first shown, so that showing it draws it in
 * the same commit instead of through a fallback (React holds what replaces
 * a fallback back for up to 300 ms). Settles when the module is there or
 * has failed; a failure is left to its first showing.
 */
export function prepareModule(name: ModuleName): Promise<void> {
  if (isEager(name) || prepared.has(name)) return Promise.resolve();
  return load(name).then(
    (component) => {
      prepared.set(name, component);
    },
    () => undefined,
  );
}
