import { PictureInPicture2, Search } from "lucide-react";
import { uiText } from "../i18n/language";
import { invoke } from "../platform/bridge";
import { IconButton } from "../ui/kit/Button";
import { Kbd, SparkleMark } from "../ui/kit/marks";
import { uiStore } from "../ui/uiStore";
import { WindowControls } from "./WindowControls";

/** The frameless window's bar: every block carries the drag marker itself; buttons never drag. */
export function TitleBar() {
  return (
    <div data-drag-region className="flex h-10 shrink-0 items-center border-b border-line">
      <div data-drag-region className="flex w-[240px] shrink-0 items-center gap-2 px-4">
        <SparkleMark className="text-lavender-fg" />
        <span data-drag-region className="text-[13px] font-medium">
          {uiText.app.name}
        </span>
      </div>
      <div data-drag-region className="flex flex-1 justify-center">
        <button
          type="button"
          onClick={() => uiStore.getState().setPalette(true)}
          className="flex h-7 w-[320px] items-center gap-2 rounded-full border border-glass bg-surface px-3 text-[12px] text-muted transition-colors duration-150 hover:bg-hover hover:text-fg"
        >
          <Search size={13} />
          <span className="flex-1 truncate text-left">{uiText.nav.search}</span>
          <Kbd>Ctrl K</Kbd>
        </button>
      </div>
      <div data-drag-region className="flex w-[240px] shrink-0 items-center justify-end gap-1">
        <IconButton
          size="sm"
          label={uiText.palette.widget}
          onClick={() => void invoke("toggle_widget").catch(() => undefined)}
        >
          <PictureInPicture2 size={14} />
        </IconButton>
        <WindowControls />
      </div>
    </div>
  );
}
