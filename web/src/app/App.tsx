// The main window's root. The screens arrive with their own modules; until
// then the window shows the title bar and the shared dialogs.
import { useEffect } from "react";
import { uiText } from "../i18n";
import { invoke, shellIpc } from "../shell/core";
import { getCurrentWindow } from "../shell/window";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { SparkleMark } from "../ui/kit/marks";
import { TooltipProvider } from "../ui/kit/Tooltip";
import { SeriesDialog } from "../ui/SeriesDialog";
import { SnackbarStack } from "../ui/SnackbarStack";
import { initDataStore } from "../store/dataStore";

export default function App() {
  useEffect(() => {
    void initDataStore();
    if (!shellIpc()) return;
    void invoke<boolean>("launched_hidden").then((hidden) => {
      if (hidden) return;
      // A hidden web view gets no animation frames here, so the show waits
      // for a task, not for a frame.
      setTimeout(() => {
        const win = getCurrentWindow();
        void win.show().then(() => win.setFocus());
      }, 0);
    });
  }, []);
  return (
    <TooltipProvider delayDuration={400} skipDelayDuration={200}>
      <div className="flex h-full flex-col">
        <div data-drag-region className="flex h-10 shrink-0 items-center gap-2 border-b border-line px-4 text-[13px] font-medium">
          <SparkleMark className="text-lavender" />
          <span data-drag-region>{uiText.app.name}</span>
        </div>
      </div>
      <ConfirmDialog />
      <SeriesDialog />
      <SnackbarStack />
    </TooltipProvider>
  );
}
