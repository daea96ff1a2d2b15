import * as ContextMenu from "@radix-ui/react-context-menu";
import { Check } from "lucide-react";
import { uiText } from "../i18n/language";
import { scheduleColors } from "../model/palette";
import type { Event } from "../model/records";
import { tagCounts, type TagCount } from "../model/statistics";
import { dataStore, useDataStore } from "../store/dataStore";
import { joinClassNames } from "../ui/classNames";
import { textOnColor } from "../ui/colors";
import { ColorDot } from "../ui/kit/marks";
import { menuContentClass, menuItemClass, menuSeparatorClass } from "../ui/kit/menu";
import { Tooltip } from "../ui/kit/Tooltip";
import { uiStore } from "../ui/uiStore";

function setTagColor(tag: string, color: string | null): void {
  const current = dataStore.getState().settings.tagColors ?? {};
  const next = Object.fromEntries(Object.entries(current).filter(([t]) => t !== tag));
  void dataStore.getState().updateSettings({ tagColors: color === null ? next : { ...next, [tag]: color } });
}

function sameCounts(a: readonly TagCount[], b: readonly TagCount[]): boolean {
  return a.length === b.length && a.every(([tag, n], i) => tag === b[i][0] && n === b[i][1]);
}

let countedEvents: readonly Event[] | null = null;
let shownCounts: readonly TagCount[] = [];

/**
 * The tags and their counts, the very same list while they stay the same: a
 * save that changes an event's title or time leaves the panel as it is.
 */
function countsOf(events: readonly Event[]): readonly TagCount[] {
  if (events !== countedEvents) {
    countedEvents = events;
    const next = tagCounts(events);
    if (!sameCounts(shownCounts, next)) shownCounts = next;
  }
  return shownCounts;
}

/** Tag chips that filter every screen; a right click picks the tag's colour. */
export function TagFilterPanel() {
  const counts = useDataStore((s) => countsOf(s.events));
  const tagColors = useDataStore((s) => s.settings.tagColors);
  const filter = uiStore((s) => s.tagFilter);
  if (counts.length === 0) return null;
  const colorOf = (tag: string): string | undefined => {
    const c = tagColors && Object.hasOwn(tagColors, tag) ? tagColors[tag] : undefined;
    return typeof c === "string" ? c : undefined;
  };

  return (
    <section className="flex flex-col gap-2">
      <h2 className="flex items-center justify-between px-3 text-[11px] text-muted uppercase tracking-wide">
        <span>{uiText.nav.tags}</span>
        {filter.length > 0 && (
          <button
            type="button"
            className="normal-case tracking-normal text-lavender-fg hover:underline"
            onClick={() => uiStore.getState().clearTags()}
          >
            {uiText.nav.tagsReset}
          </button>
        )}
      </h2>
      <div className="flex flex-wrap gap-1.5 px-2">
        {counts.map(([tag, count]) => {
          const on = filter.includes(tag);
          const color = colorOf(tag);
          return (
            <ContextMenu.Root key={tag}>
              <Tooltip label={uiText.nav.tagColorHint} side="right">
                <ContextMenu.Trigger asChild>
                  <button
                    type="button"
                    aria-pressed={on}
                    onClick={() => uiStore.getState().toggleTag(tag)}
                    className={joinClassNames(
                      "inline-flex h-6 items-center gap-1 rounded-full border px-2 text-[12px] transition-colors duration-150",
                      on
                        ? "border-lavender bg-lavender text-ink"
                        : "border-glass text-muted hover:bg-hover hover:text-fg",
                    )}
                  >
                    {color && <ColorDot color={color} className="size-2" />}
                    <span>#{tag}</span>
                    <span className="font-mono text-[10px] opacity-70">{count}</span>
                  </button>
                </ContextMenu.Trigger>
              </Tooltip>
              <ContextMenu.Portal>
                <ContextMenu.Content className={menuContentClass}>
                  <ContextMenu.Label className="px-2.5 py-1.5 text-[12px] text-muted">
                    {uiText.nav.tagColor(tag)}
                  </ContextMenu.Label>
                  <div className="grid grid-cols-6 gap-1.5 p-2">
                    {scheduleColors.map((c) => (
                      <ContextMenu.Item
                        key={c.id}
                        aria-label={uiText.colors[c.id]}
                        onSelect={() => setTagColor(tag, c.hex)}
                        className="flex size-6 items-center justify-center rounded-full outline-none data-[highlighted]:ring-2 data-[highlighted]:ring-fg/40"
                        style={{ backgroundColor: c.hex }}
                      >
                        {color?.toLowerCase() === c.hex.toLowerCase() && (
                          <Check size={12} style={{ color: textOnColor(c.hex) }} />
                        )}
                      </ContextMenu.Item>
                    ))}
                  </div>
                  {color && (
                    <>
                      <ContextMenu.Separator className={menuSeparatorClass} />
                      <ContextMenu.Item className={menuItemClass} onSelect={() => setTagColor(tag, null)}>
                        {uiText.nav.tagColorReset}
                      </ContextMenu.Item>
                    </>
                  )}
                </ContextMenu.Content>
              </ContextMenu.Portal>
            </ContextMenu.Root>
          );
        })}
      </div>
    </section>
  );
}
