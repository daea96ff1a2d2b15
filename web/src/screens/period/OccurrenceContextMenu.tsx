import * as ContextMenu from "@radix-ui/react-context-menu";
import { CalendarX, CircleCheck, CircleOff, Copy, Pencil, Trash2 } from "lucide-react";
import { useState, type ComponentPropsWithRef, type MouseEvent, type ReactElement } from "react";
import { confirmDeleteEvent, openOccurrenceEditor, skipOccurrence } from "../../flows/eventFlows";
import { uiText } from "../../i18n/language";
import type { Occurrence } from "../../model/records";
import { isRecurring } from "../../model/recurrence";
import { dataStore } from "../../store/dataStore";
import { joinClassNames } from "../../ui/classNames";
import { menuContentClass, menuItemClass, menuSeparatorClass } from "../../ui/kit/menu";
import { isDone } from "./occurrenceState";

/** The menu's items for one occurrence. */
function OccurrenceMenuItems({ occ }: { occ: Occurrence }) {
  const { event, date } = occ;
  const series = isRecurring(event);
  const done = isDone(occ);
  return (
    <>
      <ContextMenu.Item className={menuItemClass} onSelect={() => openOccurrenceEditor(event, date)}>
        <Pencil size={14} />
        {uiText.menu.edit}
      </ContextMenu.Item>
      <ContextMenu.Item className={menuItemClass} onSelect={() => void dataStore.getState().toggleDone(event.id, date)}>
        {done ? <CircleOff size={14} /> : <CircleCheck size={14} />}
        {done ? uiText.menu.undone : uiText.menu.done}
      </ContextMenu.Item>
      <ContextMenu.Item className={menuItemClass} onSelect={() => void dataStore.getState().duplicateEvent(event.id)}>
        <Copy size={14} />
        {uiText.menu.duplicate}
      </ContextMenu.Item>
      {series && (
        <ContextMenu.Item className={menuItemClass} onSelect={() => void skipOccurrence(event.id, date)}>
          <CalendarX size={14} />
          {uiText.menu.skip}
        </ContextMenu.Item>
      )}
      <ContextMenu.Separator className={menuSeparatorClass} />
      <ContextMenu.Item
        className={joinClassNames(menuItemClass, "text-now")}
        onSelect={() => void confirmDeleteEvent(event)}
      >
        <Trash2 size={14} />
        {series ? uiText.menu.deleteSeries : uiText.menu.delete}
      </ContextMenu.Item>
    </>
  );
}

function MenuContent({ occ }: { occ: Occurrence }) {
  return (
    <ContextMenu.Portal>
      <ContextMenu.Content className={menuContentClass} onClick={(e) => e.stopPropagation()}>
        <OccurrenceMenuItems occ={occ} />
      </ContextMenu.Content>
    </ContextMenu.Portal>
  );
}

export interface OccurrenceContextMenuProps extends Omit<ComponentPropsWithRef<"div">, "children"> {
  occ: Occurrence;
  /** One element that accepts a ref: it opens the menu. */
  children: ReactElement;
}

/**
 * The right-click menu of one occurrence; it leaves the rest of the window
 * usable. Further props (a tooltip's trigger props) go on to the child.
 */
export function OccurrenceContextMenu({ occ, children, ...rest }: OccurrenceContextMenuProps) {
  return (
    <ContextMenu.Root modal={false}>
      <ContextMenu.Trigger asChild {...rest}>
        {children}
      </ContextMenu.Trigger>
      <MenuContent occ={occ} />
    </ContextMenu.Root>
  );
}

export interface OccurrenceMenuAreaProps {
  /** The occurrence of a `data-occurrence` key shown in the area. */
  lookup(key: string): Occurrence | undefined;
  /** One element that accepts a ref: the area. */
  children: ReactElement;
}

/**
 * The same menu for every occurrence element (`data-occurrence`) inside one
 * area. A screen with thousands of blocks mounts one menu instead of one per
 * block; a right click elsewhere in the area opens nothing.
 */
export function OccurrenceMenuArea({ lookup, children }: OccurrenceMenuAreaProps) {
  const [occ, setOcc] = useState<Occurrence | null>(null);
  const onContextMenu = (e: MouseEvent) => {
    const key = (e.target as Element).closest<HTMLElement>("[data-occurrence]")?.dataset.occurrence;
    const found = key === undefined ? undefined : lookup(key);
    // A prevented event does not open the menu.
    if (!found) e.preventDefault();
    else setOcc(found);
  };
  return (
    <ContextMenu.Root modal={false}>
      <ContextMenu.Trigger asChild onContextMenu={onContextMenu}>
        {children}
      </ContextMenu.Trigger>
      {occ && <MenuContent occ={occ} />}
    </ContextMenu.Root>
  );
}
