// The main window's root: the frame (title bar, sidebar, main area), the
// shared dialogs and the start-up sequence.
import { startTransition, Suspense, useEffect, useLayoutEffect, useState } from "react";
import { useDesktopSettingsSync } from "./useDesktopSettingsSync";
import { useTrayTooltip } from "./useTrayTooltip";
import { SelectionBar } from "../flows/SelectionBar";
import { focusTrayText, useFocusTick } from "../focus";
import { useAutoBackup } from "../io/useAutoBackup";
import { configureNotifications } from "../platform/notifications";
import { notificationPrefsFrom, useDailyDigest, useReminders } from "../reminders";
import { dataStore, useDataStore } from "../store/dataStore";
import { useTheme, useWindowBackground } from "../theme/useTheme";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { afterNextFrame } from "../ui/afterNextFrame";
import { useLatch } from "../ui/hooks";
import { TooltipProvider } from "../ui/kit/Tooltip";
import { SeriesDialog } from "../ui/SeriesDialog";
import { SnackbarStack } from "../ui/SnackbarStack";
import { uiStore } from "../ui/uiStore";
import { useUpdateChecks } from "../updates/useUpdateChecks";
import { moduleComponent, prepareModule, screenNames } from "./screens";
import { Sidebar } from "./Sidebar";
import { TitleBar } from "./TitleBar";
import { useKeyboardShortcuts } from "./useKeyboardShortcuts";
import { ViewSwitch } from "./ViewSwitch";

// Every notice of this page reads the settings in force at that moment.
configureNotifications(() => notificationPrefsFrom(dataStore.getState().settings));

// The first screen's code loads while the data does, and the screen is drawn
// directly once both are in, never through a fallback; the frame (title bar,
// sidebar) draws as soon as its own code is there.
let firstScreenLoaded = false;
const firstScreen = prepareModule(screenNames[uiStore.getState().view]).then(() => {
  firstScreenLoaded = true;
});

/** Performance mark of the first screen's drawing (benchmarks read it). */
export const FIRST_SCREEN_MARK = "first-screen";

function useFirstScreenLoaded(): boolean {
  const [loaded, setLoaded] = useState(() => firstScreenLoaded);
  useEffect(() => {
    let live = true;
    if (!loaded) void firstScreen.then(() => live && setLoaded(true));
    return () => {
      live = false;
    };
  }, [loaded]);
  return loaded;
}

function MainArea() {
  const ready = useDataStore((s) => s.ready);
  const error = useDataStore((s) => s.error);
  const screenLoaded = useFirstScreenLoaded();
  // A screen's first render is the longest part of a start. When the data
  // is there before the frame's first drawing, the screen joins in slices
  // after it, so the frame is painted meanwhile; when it comes later, the
  // frame is already on screen and the screen is drawn at once.
  const wanted = ready && screenLoaded;
  const [deferred] = useState(wanted);
  const [joined, setJoined] = useState(false);
  useEffect(() => {
    if (deferred && !joined) startTransition(() => setJoined(true));
  }, [deferred, joined]);
  const shown = error === null && wanted && (!deferred || joined);
  useLayoutEffect(() => {
    if (shown && globalThis.performance?.getEntriesByName?.(FIRST_SCREEN_MARK).length === 0)
      globalThis.performance.mark(FIRST_SCREEN_MARK);
  }, [shown]);
  if (error !== null) {
    const Recovery = moduleComponent("RecoveryScreen");
    return (
      <Suspense fallback={null}>
        <Recovery error={error} />
      </Suspense>
    );
  }
  return shown ? <ViewSwitch /> : null;
}

/** A dialog module mounted from the first time it is wanted, and kept mounted. */
function LatchedModule({
  name,
  wanted,
}: {
  name: "EventEditor" | "CommandPalette" | "FreeTimeDialog";
  wanted: boolean;
}) {
  const mounted = useLatch(wanted);
  const Dialog = mounted ? moduleComponent(name) : null;
  return Dialog ? (
    <Suspense fallback={null}>
      <Dialog />
    </Suspense>
  ) : null;
}

/**
 * The page's background duties. Mounted once the frame has been painted
 * and the data is in: the first reminder scan and the tray's text each
 * expand every event (some 100 ms each at 10,000 events), and run in the
 * frame's effects they came before its first paint.
 */
function BackgroundDuties() {
  useReminders();
  useDailyDigest();
  useTrayTooltip(focusTrayText);
  useUpdateChecks();
  useAutoBackup();
  return null;
}

function usePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => afterNextFrame(() => setPainted(true)).cancel, []);
  return painted;
}

function MainApp() {
  useKeyboardShortcuts();
  useFocusTick();
  useTheme();
  useWindowBackground();
  useDesktopSettingsSync();
  const painted = usePainted();
  const ready = useDataStore((s) => s.ready);
  const zen = uiStore((s) => s.zen);
  const editorWanted = uiStore((s) => s.editor !== null);
  const paletteWanted = uiStore((s) => s.palette);
  const freeTimeWanted = uiStore((s) => s.freeTime);
  return (
    <TooltipProvider delayDuration={400} skipDelayDuration={200}>
      <div className="flex h-full flex-col">
        {!zen && <TitleBar />}
        <div className="flex min-h-0 flex-1">
          {!zen && <Sidebar />}
          <main className="scroll min-w-0 flex-1 overflow-y-auto">
            <MainArea />
          </main>
        </div>
      </div>
      <LatchedModule name="EventEditor" wanted={editorWanted} />
      <LatchedModule name="CommandPalette" wanted={paletteWanted} />
      <ConfirmDialog />
      <SeriesDialog />
      <SelectionBar />
      <LatchedModule name="FreeTimeDialog" wanted={freeTimeWanted} />
      <SnackbarStack />
      {painted && ready && <BackgroundDuties />}
    </TooltipProvider>
  );
}

export default MainApp;
