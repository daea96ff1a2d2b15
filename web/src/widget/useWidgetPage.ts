// The widget page's life: its own read-only copy of the days it shows, kept
// current by the other windows' changes, and its window's steps once the data
// is there.
import { useEffect, useRef, useState, type RefObject } from "react";
import { readStoredLanguage, resolveLanguage, storeLanguage, uiLanguage } from "../i18n/language";
import { currentWindow, invoke, onDataChanged } from "../platform/bridge";
import { addDays } from "date-fns";
import { useDataStore } from "../store/dataStore";
import { settledRelease } from "../platform/memoryRelease";
import { loadRangeIntoStore } from "../store/rangeLoad";
import { WIDGET_RELOAD_MS, WIDGET_WIDTH, windowHeight } from "./widgetModel";
import { coalescedReload, widgetReadySteps } from "./widgetWindow";

/** How long a burst of data-changed broadcasts is gathered into one reload. */
export const RELOAD_GATHER_MS = 250;

function browserStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** Days the widget's data covers from today on: one more than it shows, so a new day finds its data there while it reloads. */
export const WIDGET_LOAD_DAYS = 3;

/**
 * Only the days the widget shows, never seeds, never writes; reloads on every
 * change elsewhere, every five minutes and when the date rolls over.
 */
export function useWidgetData(dayMs: number): void {
  const day = useRef(dayMs);
  day.current = dayMs;
  const reloads = useRef<{ request(): void } | null>(null);
  useEffect(() => {
    // Each load reads and drops the days' whole answer: the shared web
    // process gives that back once the card is drawn.
    const release = settledRelease();
    const load = () => {
      const from = new Date(day.current);
      return loadRangeIntoStore(from, addDays(from, WIDGET_LOAD_DAYS)).finally(release.request);
    };
    void load();
    const r = coalescedReload(load, RELOAD_GATHER_MS);
    reloads.current = r;
    let unlisten: (() => void) | null = null;
    let gone = false;
    void onDataChanged(() => r.request())
      .then((off) => (gone ? off() : (unlisten = off)))
      .catch(() => undefined);
    const timer = setInterval(() => r.request(), WIDGET_RELOAD_MS);
    return () => {
      gone = true;
      unlisten?.();
      clearInterval(timer);
      r.cancel();
      release.cancel();
    };
  }, []);

  const loadedDay = useRef(dayMs);
  useEffect(() => {
    if (dayMs === loadedDay.current) return;
    loadedDay.current = dayMs;
    reloads.current?.request();
  }, [dayMs]);

  // A language changed in the main window's settings: the page starts again in it.
  const ready = useDataStore((s) => s.ready);
  const language = useDataStore((s) => s.settings.language);
  useEffect(() => {
    if (!ready) return;
    storeLanguage(language);
    const wanted = resolveLanguage(language);
    // Only when the next load will read it back, or the page would reload forever.
    if (wanted !== uiLanguage && readStoredLanguage() === wanted) location.reload();
  }, [ready, language]);
}

/** Position, first show, size and click-through of the widget's window, from readiness on. */
export function useWidgetWindow(card: RefObject<HTMLElement | null>, clickThrough: boolean): void {
  const ready = useDataStore((s) => s.ready);

  useEffect(() => {
    if (!ready) return;
    let stop: (() => void) | null = null;
    let gone = false;
    void (async () => {
      const win = await currentWindow();
      const off = await widgetReadySteps({ win, storage: browserStorage, invoke: (c) => invoke(c) });
      if (gone) off();
      else stop = off;
    })().catch(() => undefined);
    return () => {
      gone = true;
      stop?.();
    };
  }, [ready]);

  const sent = useRef(0);
  useEffect(() => {
    const el = card.current;
    if (!ready || !el) return;
    const fit = () => {
      const h = windowHeight(el.getBoundingClientRect().height);
      if (h === sent.current) return;
      sent.current = h;
      void currentWindow()
        .then((w) => w?.setSize(WIDGET_WIDTH, h))
        .catch(() => undefined);
    };
    fit();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(fit);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ready, card]);

  useEffect(() => {
    if (!ready) return;
    void currentWindow()
      .then((w) => w?.setIgnoreCursorEvents(clickThrough))
      .catch(() => undefined);
  }, [ready, clickThrough]);
}

/**
 * Whether the desktop blends the widget's window with what lies below;
 * asked each time the card turns see-through, true until answered.
 */
export function useComposited(seeThrough: boolean): boolean {
  const [composited, setComposited] = useState(true);
  useEffect(() => {
    if (!seeThrough) return;
    let gone = false;
    void currentWindow()
      .then((w) => w?.isComposited())
      .then((c) => {
        if (!gone && typeof c === "boolean") setComposited(c);
      })
      .catch(() => undefined);
    return () => {
      gone = true;
    };
  }, [seeThrough]);
  return composited;
}
