// Keeps the tray tooltip current: at mount, every 30 s and whenever what it
// is made from (events, schedules, time format) changes, while the store is
// ready; notes, links and the rest of the store leave it alone. The host call
// is made each time; a failed one is simply made again at the next tick.
// A change is answered after the next frame is painted: the expansion for
// the text (up to 60 ms at the load of 10,000 events, ~3 ms per change of a
// busy month) would otherwise run ahead of the screen's redraw, and changes
// in one burst (an import, an undo, a drag) need only one new text.
import { useEffect } from "react";
import { uiText } from "../i18n/language";
import { invoke } from "../platform/bridge";
import { dataStore, visibleEvents, type DataState } from "../store/dataStore";
import { afterNextFrame } from "../ui/afterNextFrame";
import { scanTooltipDay, tooltipText, type TooltipDay } from "./trayTooltip";

export const TOOLTIP_REFRESH_MS = 30_000;

/** The focus timer's tray line, or null when no session exists. */
export type FocusLineSource = (now: Date) => string | null;

const noFocus: FocusLineSource = () => null;

// The last reading of the events, kept until its current or next occurrence
// can change: the refresh every 30 s would otherwise expand every series
// again (some 8 MiB of garbage and up to 60 ms with 10,000 events) for the
// same text.
let kept: { events: DataState["events"]; schedules: DataState["schedules"]; at: number; day: TooltipDay } | null = null;

function tooltipDay(state: DataState, now: Date): TooltipDay {
  const t = now.getTime();
  if (kept && kept.events === state.events && kept.schedules === state.schedules && kept.at <= t && t < kept.day.until)
    return kept.day;
  const day = scanTooltipDay(visibleEvents(state), now);
  kept = { events: state.events, schedules: state.schedules, at: t, day };
  return day;
}

export function sendTrayTooltip(focusLine: FocusLineSource = noFocus, now: Date = new Date()): void {
  const state = dataStore.getState();
  if (!state.ready) return;
  const text = tooltipText(tooltipDay(state, now), {
    timeFormat: state.settings.timeFormat,
    focusLine: focusLine(now),
    text: uiText,
  });
  void invoke("set_tray_tooltip", { text }).catch(() => undefined);
}

/** Starts the updates; answers their end. */
export function startTrayTooltip(focusLine: FocusLineSource = noFocus): () => void {
  const send = () => sendTrayTooltip(focusLine);
  send();
  const timer = setInterval(send, TOOLTIP_REFRESH_MS);
  let due: { cancel(): void } | null = null;
  const unsubscribe = dataStore.subscribe((s, before) => {
    if (
      due === null &&
      (s.ready !== before.ready ||
        s.events !== before.events ||
        s.schedules !== before.schedules ||
        s.settings.timeFormat !== before.settings.timeFormat)
    ) {
      due = afterNextFrame(() => {
        due = null;
        send();
      });
    }
  });
  return () => {
    clearInterval(timer);
    due?.cancel();
    unsubscribe();
  };
}

export function useTrayTooltip(focusLine: FocusLineSource = noFocus): void {
  useEffect(() => startTrayTooltip(focusLine), [focusLine]);
}
