// Once a day, from 07:00, one notice with the plan of the day.
import { useEffect } from "react";
import type { Dictionary } from "../i18n/dictionary";
import { uiText } from "../i18n/language";
import { formatDate } from "../model/dates";
import { expandEvents } from "../model/expansion";
import { notify as deliverNotice } from "../platform/notifications";
import { dataStore, visibleEvents, type DataState } from "../store/dataStore";
import { DIGEST_HOUR, DIGEST_PERIOD_MS, DIGEST_STORAGE_KEY, digestNotice } from "./reminderRules";

export interface DigestDeps {
  state(): Pick<DataState, "ready" | "schedules" | "events" | "settings">;
  storage(): Pick<Storage, "getItem" | "setItem"> | null;
  notify: typeof deliverNotice;
  text: Pick<Dictionary, "notify" | "summary">;
}

export function defaultDigestDeps(): DigestDeps {
  return {
    state: () => dataStore.getState(),
    storage: () => globalThis.localStorage ?? null,
    notify: deliverNotice,
    text: uiText,
  };
}

/** Records today as handled before looking at it, so an empty day is handled too. */
function claimToday(deps: DigestDeps, today: string): boolean {
  try {
    const storage = deps.storage();
    if (!storage || storage.getItem(DIGEST_STORAGE_KEY) === today) return false;
    storage.setItem(DIGEST_STORAGE_KEY, today);
    return true;
  } catch {
    return false;
  }
}

export function checkDailyDigest(deps: DigestDeps): void {
  const state = deps.state();
  const now = new Date();
  if (!state.ready || !state.settings.dailyDigest || now.getHours() < DIGEST_HOUR) return;
  if (!claimToday(deps, formatDate(now))) return;
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  const notice = digestNotice(
    expandEvents(visibleEvents(state), start, end),
    now.getTime(),
    state.settings.timeFormat,
    deps.text,
  );
  if (notice) void deps.notify(notice.title, notice.body).catch(() => undefined);
}

export function startDailyDigest(deps: DigestDeps = defaultDigestDeps()): () => void {
  checkDailyDigest(deps);
  const timer = setInterval(() => checkDailyDigest(deps), DIGEST_PERIOD_MS);
  return () => clearInterval(timer);
}

/** Mounted once by the main window. */
export function useDailyDigest(): void {
  useEffect(() => startDailyDigest(), []);
}
