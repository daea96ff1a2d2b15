import * as Menu from "@radix-ui/react-dropdown-menu";
import { Check, FolderInput, Trash2, X } from "lucide-react";
import { useState } from "react";
import { uiText } from "../i18n/language";
import { useDataStore } from "../store/dataStore";
import { Button, IconButton } from "../ui/kit/Button";
import { ColorDot, Kbd } from "../ui/kit/marks";
import { menuContentClass, menuItemClass } from "../ui/kit/menu";
import { uiStore } from "../ui/uiStore";
import { deleteSelected, markSelectedDone, moveSelectedToSchedule, shiftSelected } from "./selection";

/** Batch actions on the selection; nothing while it is empty. */
export function SelectionBar() {
  const count = uiStore((s) => s.selection.length);
  const schedules = useDataStore((s) => s.schedules);
  const [busy, setBusy] = useState(false);
  if (count === 0) return null;
  // One action at a time: a second press while one runs would act on a stale selection.
  const run = (action: () => Promise<void>) => () => {
    if (busy) return;
    setBusy(true);
    void action().finally(() => setBusy(false));
  };
  return (
    <div className="pointer-events-none fixed inset-x-0 bottom-5 z-30 flex justify-center">
      <div
        role="toolbar"
        aria-label={uiText.sel.count(count)}
        className="pointer-events-auto flex items-center gap-1 rounded-full border border-glass bg-raised py-1 pr-1 pl-4 shadow-pop animate-rise"
      >
        <span className="mr-2 text-[13px] whitespace-nowrap">{uiText.sel.count(count)}</span>
        <Button variant="ghost" size="sm" disabled={busy} onClick={run(markSelectedDone)}>
          <Check size={14} />
          {uiText.sel.done}
        </Button>
        <Button variant="ghost" size="sm" disabled={busy} onClick={run(() => shiftSelected(-1))}>
          {uiText.sel.back}
        </Button>
        <Button variant="ghost" size="sm" disabled={busy} onClick={run(() => shiftSelected(1))}>
          {uiText.sel.fwd}
        </Button>
        <Menu.Root modal={false}>
          <Menu.Trigger asChild>
            <Button variant="ghost" size="sm" disabled={busy}>
              <FolderInput size={14} />
              {uiText.sel.move}
            </Button>
          </Menu.Trigger>
          <Menu.Portal>
            <Menu.Content
              side="top"
              sideOffset={8}
              className={`${menuContentClass} scroll max-h-[320px] overflow-y-auto`}
            >
              {schedules.map((s) => (
                <Menu.Item key={s.id} className={menuItemClass} onSelect={run(() => moveSelectedToSchedule(s.id))}>
                  <ColorDot color={s.color} />
                  {s.icon && <span aria-hidden="true">{s.icon}</span>}
                  <span className="min-w-0 flex-1 truncate">{s.name}</span>
                </Menu.Item>
              ))}
            </Menu.Content>
          </Menu.Portal>
        </Menu.Root>
        <Button variant="ghost" size="sm" disabled={busy} className="hover:text-now" onClick={run(deleteSelected)}>
          <Trash2 size={14} />
          {uiText.sel.delete}
        </Button>
        <Kbd className="mx-1">Esc</Kbd>
        <IconButton size="sm" label={uiText.sel.clear} onClick={() => uiStore.getState().clearSelection()}>
          <X size={14} />
        </IconButton>
      </div>
    </div>
  );
}
