// Where the main window finds its screens and dialogs. Each is a module of
// its own, loaded the first time it is shown; one that does not exist in
// this build yet leaves its place to a plain placeholder.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import type { ViewId } from "../ui/uiStore";

type Module = Record<string, unknown>;
type Loader = () => Promise<Module>;

// Home (the first screen of a start) and Today belong to the root's own
// module, so the first screen costs no fetch of its own after the root's;
// everything else is split off.
const eager = import.meta.glob<Module>(["../screens/home/HomeView.tsx", "../screens/today/TodayView.tsx"], { eager: true });
const lazyScreens = import.meta.glob<Module>(["../screens/*/*View.tsx", "!../screens/home/HomeView.tsx", "!../screens/today/TodayView.tsx"]);
const lazyDialogs = import.meta.glob<Module>([
  "../editor/EventEditor.tsx",
  "../screens/palette/CommandPalette.tsx",
  "../screens/free/FreeTimeDialog.tsx",
  "../screens/recovery/RecoveryScreen.tsx",
]);

export const screenNames: Record<ViewId, string> = {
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

function componentOf<P>(module: Module, name: string): ComponentType<P> {
  const c = module.default ?? module[name];
  if (typeof c !== "function" && (typeof c !== "object" || c === null)) throw new Error(`${name} is missing from its module`);
  return c as ComponentType<P>;
}

function find(table: Record<string, unknown>, name: string): string | undefined {
  return Object.keys(table).find((path) => path.endsWith(`/${name}.tsx`));
}

export function loaderFor(name: string): Loader | null {
  const path = find(lazyScreens, name) ?? find(lazyDialogs, name);
  if (!path) return null;
  return (lazyScreens[path] ?? lazyDialogs[path]) as Loader;
}

// The component handed out for each name: once drawn, a name keeps its
// component, or React would mount the screen afresh and lose its state.
const cache = new Map<string, ComponentType<object> | null>();
const prepared = new Map<string, ComponentType<object>>();

/** The component of a screen or dialog module, or null when this build has none. */
export function moduleComponent<P extends object = object>(name: string): ComponentType<P> | null {
  if (cache.has(name)) return cache.get(name) as ComponentType<P> | null;
  const eagerPath = find(eager, name);
  const loader = loaderFor(name);
  let component: ComponentType<object> | null = prepared.get(name) ?? null;
  if (component) {
    // Loaded ahead: drawn at once, with no Suspense fallback in between.
  } else if (eagerPath) component = componentOf<object>(eager[eagerPath], name);
  else if (loader) {
    const lazyComponent: LazyExoticComponent<ComponentType<object>> = lazy(async () => {
      try {
        return { default: componentOf<object>(await loader(), name) };
      } catch (failure) {
        // The next opening tries again instead of showing the same failure for good.
        cache.delete(name);
        throw failure;
      }
    });
    component = lazyComponent;
  }
  cache.set(name, component);
  return component as ComponentType<P> | null;
}

/** Loads the modules without showing them, so their first opening is quick; failures wait for that opening. */
export function preloadModules(names: readonly string[] = ["EventEditor", "WeekView", "MonthView", "CommandPalette"]): void {
  for (const name of names) void loaderFor(name)?.().catch(() => undefined);
}

/**
 * Loads a module before it is first shown, so that showing it draws it in
 * the same commit instead of through a fallback (React holds what replaces
 * a fallback back for up to 300 ms). Settles when the module is there or
 * has failed; a failure is left to its first showing.
 */
export function prepareModule(name: string): Promise<void> {
  const loader = loaderFor(name);
  if (!loader || prepared.has(name)) return Promise.resolve();
  return loader().then(
    (module) => {
      prepared.set(name, componentOf<object>(module, name));
    },
    () => undefined,
  );
}
