import * as Dialog from "@radix-ui/react-dialog";
import {
  ArrowRight,
  CalendarCheck,
  CalendarPlus,
  Clipboard,
  Copy,
  FileText,
  FolderPlus,
  Hourglass,
  Link,
  Monitor,
  Plus,
  Save,
  Search,
  Settings,
  SunMoon,
  Undo2,
  Upload,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { uiText } from "../../i18n/language";
import { useDataStore } from "../../store/dataStore";
import { joinClassNames } from "../../ui/classNames";
import { Kbd } from "../../ui/kit/marks";
import { useDialogClosesTooltips } from "../../ui/kit/tooltipGate";
import { pourTypedKeys } from "../../ui/typedKeys";
import { uiStore } from "../../ui/uiStore";
import { runPaletteCommand } from "./paletteActions";
import { buildPaletteItems, groupTitle, type PaletteItem } from "./paletteModel";

function iconOf(item: PaletteItem): LucideIcon {
  switch (item.group) {
    case "links":
      return Link;
    case "notes":
      return FileText;
    case "summaries":
      return CalendarCheck;
    default:
      break;
  }
  if (item.id.startsWith("tpl:")) return CalendarPlus;
  const byId: Record<string, LucideIcon> = {
    new: Plus,
    undo: Undo2,
    free: Hourglass,
    copyweek: Copy,
    newSchedule: FolderPlus,
    import: Upload,
    paste: Clipboard,
    backup: Save,
    theme: SunMoon,
    widget: Monitor,
    settings: Settings,
  };
  return byId[item.id] ?? ArrowRight;
}

function PaletteBody() {
  const [query, setQuery] = useState("");
  // What was typed from the shortcut on starts the search (the field has
  // the focus by now).
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => pourTypedKeys(field.current), []);
  const [active, setActive] = useState(0);
  const events = useDataStore((s) => s.events);
  const schedules = useDataStore((s) => s.schedules);
  const links = useDataStore((s) => s.links);
  const notes = useDataStore((s) => s.notes);
  const timeFormat = useDataStore((s) => s.settings.timeFormat);
  const templates = useDataStore((s) => s.settings.templates);
  const items = useMemo(
    () =>
      buildPaletteItems(
        query,
        { events, schedules, links, notes, timeFormat, templates: templates ?? [] },
        { now: new Date() },
      ),
    [query, events, schedules, links, notes, timeFormat, templates],
  );
  const list = useRef<HTMLDivElement>(null);
  const current = Math.min(active, Math.max(0, items.length - 1));

  useEffect(() => {
    list.current?.querySelector(`[data-index="${current}"]`)?.scrollIntoView({ block: "nearest" });
  }, [current]);

  const run = (item: PaletteItem | undefined) => {
    if (item) void runPaletteCommand(item.command);
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setActive(Math.min(current + 1, items.length - 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setActive(Math.max(current - 1, 0));
    } else if (e.key === "Enter" && !e.nativeEvent.isComposing) {
      e.preventDefault();
      run(items[current]);
    }
  };

  return (
    <>
      <div className="flex items-center gap-3 border-b border-line px-4">
        <Search size={16} className="shrink-0 text-muted" />
        <input
          ref={field}
          autoFocus
          className="h-12 min-w-0 flex-1 bg-transparent text-[15px] text-fg outline-none placeholder:text-subtle"
          placeholder={uiText.palette.ph}
          aria-label={uiText.nav.search}
          value={query}
          onChange={(e) => {
            setQuery(e.target.value);
            setActive(0);
          }}
          onKeyDown={onKey}
        />
        <Kbd>Esc</Kbd>
      </div>
      <div ref={list} role="listbox" aria-label={uiText.nav.search} className="scroll max-h-[50vh] overflow-y-auto p-2">
        {items.length === 0 ? (
          <p className="px-3 py-6 text-center text-[14px] text-muted">{uiText.palette.empty}</p>
        ) : (
          items.map((item, i) => {
            const Icon = iconOf(item);
            const heading = i === 0 || items[i - 1].group !== item.group;
            return (
              <div key={item.id}>
                {heading && (
                  <div className="px-3 pt-2 pb-1 text-[11px] font-medium uppercase tracking-wide text-subtle">
                    {groupTitle(item.group)}
                  </div>
                )}
                <div
                  role="option"
                  aria-selected={i === current}
                  data-index={i}
                  data-item={item.id}
                  onMouseMove={() => i !== current && setActive(i)}
                  onClick={() => run(item)}
                  className={joinClassNames(
                    "flex h-10 items-center gap-3 rounded-xl px-3 text-[14px]",
                    i === current ? "bg-hover text-fg" : "text-fg/90",
                  )}
                >
                  {item.color ? (
                    <span className="flex size-4 shrink-0 items-center justify-center">
                      <span className="size-2.5 rounded-full" style={{ backgroundColor: item.color }} />
                    </span>
                  ) : (
                    <Icon size={16} className="shrink-0 text-muted" />
                  )}
                  <span className="min-w-0 flex-1 truncate">{item.label}</span>
                  {item.hint !== undefined && item.hint !== "" && (
                    <span
                      className={joinClassNames("shrink-0 text-[12px]", item.hintSubtle ? "text-subtle" : "text-muted")}
                    >
                      {item.hint}
                    </span>
                  )}
                </div>
              </div>
            );
          })
        )}
      </div>
    </>
  );
}

/** The quick-access dialog: one box for commands and a search over links, events, notes and summaries. */
export default function CommandPalette() {
  const open = uiStore((s) => s.palette);
  useDialogClosesTooltips(open);
  return (
    <Dialog.Root open={open} onOpenChange={(next) => uiStore.getState().setPalette(next)}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-overlay animate-fade-in" />
        <div className="pointer-events-none fixed inset-0 z-40 flex justify-center px-4 pt-[14vh]">
          <Dialog.Content
            className="pointer-events-auto flex h-fit w-[600px] max-w-full flex-col overflow-hidden rounded-[16px] border border-glass bg-raised text-fg shadow-float animate-pop-in outline-none"
            onOpenAutoFocus={(e) => {
              // The input takes the focus itself.
              e.preventDefault();
              (e.currentTarget as HTMLElement | null)?.querySelector("input")?.focus();
            }}
          >
            <Dialog.Title className="sr-only">{uiText.nav.search}</Dialog.Title>
            <Dialog.Description className="sr-only">{uiText.palette.ph}</Dialog.Description>
            {open && <PaletteBody />}
          </Dialog.Content>
        </div>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
