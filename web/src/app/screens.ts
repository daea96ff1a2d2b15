// Where the main window finds its screens and dialogs. Each is a module of
// its own, loaded the first time it is shown; one that does not exist in
// this build yet leaves its place to a plain placeholder.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import type { ViewId } from "../ui/uiStore";

type Module = Record<string, unknown>;
type Loader = () => Promise<Module>;

// Today belongs to the root's own module; everything else is split off.
const eager = import.meta.glob<Module>("../screens/today/TodayView.tsx", { eager: true });
const lazyScreens = import.meta.glob<Module>(["../screens/*/*View.tsx", "!../screens/today/TodayView.tsx"]);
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

const cache = new Map<string, ComponentType<object> | null>();

/** The component of a screen or dialog module, or null when this build has none. */
export function moduleComponent<P extends object = object>(name: string): ComponentType<P> | null {
  if (cache.has(name)) return cache.get(name) as ComponentType<P> | null;
  const eagerPath = find(eager, name);
  const loader = loaderFor(name);
  let component: ComponentType<object> | null = null;
  if (eagerPath) component = componentOf<object>(eager[eagerPath], name);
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
