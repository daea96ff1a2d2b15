import { Eye, EyeOff, Plus } from "lucide-react";
import { openNewEvent } from "../flows/eventFlows";
import { uiText } from "../i18n/language";
import { useDataStore, dataStore } from "../store/dataStore";
import { joinClassNames } from "../ui/classNames";
import { SlidingHighlight } from "../ui/controls/SlidingHighlight";
import { Tooltip } from "../ui/kit/Tooltip";
import { uiStore } from "../ui/uiStore";
import { navItems } from "./navItems";
import { TagFilterPanel } from "./TagFilterPanel";

/** The layer count as two digits: "03", "12". */
export function layerCount(n: number): string {
  return String(n).padStart(2, "0");
}

export function Sidebar() {
  const view = uiStore((s) => s.view);
  const schedules = useDataStore((s) => s.schedules);

  return (
    <aside className="scroll flex w-[240px] shrink-0 flex-col gap-5 overflow-y-auto border-r border-line px-3 py-4">
      <button
        type="button"
        onClick={() => openNewEvent()}
        className="group flex h-9 w-full items-center gap-2 rounded-full bg-fg px-4 text-[13px] font-medium text-bg transition-opacity duration-150 hover:opacity-90"
      >
        <Plus size={15} className="transition-transform duration-200 group-hover:rotate-90" />
        <span className="flex-1 text-left">{uiText.nav.newEvent}</span>
        <span className="font-mono text-[10px] opacity-60">Ctrl N</span>
      </button>

      <nav className="relative flex flex-col gap-0.5">
        <SlidingHighlight
          selector='[aria-current="page"]'
          value={view}
          className="rounded-[10px] bg-hover before:absolute before:top-1 before:bottom-1 before:left-0 before:w-0.5 before:rounded-full before:bg-lavender"
        />
        {navItems.map((item) => {
          const Icon = item.icon;
          const active = item.view === view;
          return (
            <button
              key={item.view}
              type="button"
              aria-current={active ? "page" : undefined}
              onClick={() => uiStore.getState().go(item.view, item.view === "today" ? new Date() : undefined)}
              className={joinClassNames(
                "relative z-10 flex h-8 items-center gap-2.5 rounded-[10px] px-3 text-[13px] transition-colors duration-150",
                active ? "text-fg" : "text-muted hover:text-fg",
              )}
            >
              <Icon size={15} />
              <span className="flex-1 truncate text-left">{item.label}</span>
              {item.key !== undefined && <span className="font-mono text-[10px] text-subtle">{item.key}</span>}
            </button>
          );
        })}
      </nav>

      <section className="flex flex-col gap-1">
        <h2 className="flex items-center justify-between px-3 text-[11px] text-muted uppercase tracking-wide">
          <span>{uiText.nav.layers}</span>
          <span className="font-mono">{layerCount(schedules.length)}</span>
        </h2>
        {schedules.map((s) => (
          <Tooltip
            key={s.id}
            label={
              // The name first: the row may cut it.
              <span data-layer-tip>
                <span className="block font-medium">{s.name}</span>
                <span className="block text-subtle">{s.visible ? uiText.nav.hideLayer : uiText.nav.showLayer}</span>
              </span>
            }
            side="right"
          >
            <button
              type="button"
              aria-pressed={s.visible}
              onClick={() => void dataStore.getState().updateSchedule(s.id, { visible: !s.visible })}
              className={joinClassNames(
                "group relative flex h-8 items-center gap-2.5 rounded-[10px] px-3 text-[13px] transition-colors duration-150 hover:bg-hover",
                s.visible ? "text-fg" : "text-subtle",
              )}
            >
              <span
                className="size-3.5 shrink-0 rounded-[4px] border"
                style={{ borderColor: s.color, backgroundColor: s.visible ? s.color : "transparent" }}
                aria-hidden="true"
              />
              {s.icon && <span aria-hidden="true">{s.icon}</span>}
              <span className="min-w-0 flex-1 truncate text-left" data-layer-name>
                {s.name}
              </span>
              {/* Over the name's end on hover only: hidden, it leaves the name its room. */}
              <span
                className="absolute top-1/2 right-2 flex size-5 -translate-y-1/2 items-center justify-center rounded-full bg-hover opacity-0 transition-opacity group-hover:opacity-100"
                aria-hidden="true"
              >
                {s.visible ? <Eye size={13} /> : <EyeOff size={13} />}
              </span>
            </button>
          </Tooltip>
        ))}
      </section>

      <TagFilterPanel />
    </aside>
  );
}
