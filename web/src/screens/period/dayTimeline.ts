// Breaks between the timed occurrences of a day, and the countdown text of
// the next one.
import type { Occurrence } from "../../model/records";

export interface BreakGap {
  readonly start: Date;
  readonly end: Date;
  /** Whole minutes between start and end, rounded. */
  readonly minutes: number;
  /** Key of the occurrence the break ends at. */
  readonly beforeKey: string;
}

const MINUTE_MS = 60_000;

/**
 * Gaps of at least `shortest` minutes between timed occurrences. Measured
 * from the latest end seen so far, so time an earlier occurrence still
 * covers never counts as a break.
 */
export function findBreaks(occurrences: readonly Occurrence[], shortest: number = 5): BreakGap[] {
  const timed = occurrences.filter((o) => !o.event.allDay).sort((a, b) => a.start.getTime() - b.start.getTime());
  const out: BreakGap[] = [];
  let latestEnd: Date | null = null;
  for (const o of timed) {
    if (latestEnd !== null && o.start.getTime() > latestEnd.getTime()) {
      const minutes = Math.round((o.start.getTime() - latestEnd.getTime()) / MINUTE_MS);
      if (minutes >= shortest) out.push({ start: latestEnd, end: o.start, minutes, beforeKey: o.key });
    }
    if (latestEnd === null || o.end.getTime() > latestEnd.getTime()) latestEnd = o.end;
  }
  return out;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** "1:05:09" from an hour on, "04:59" below; negative or unreadable counts as 0. */
export function formatCountdown(seconds: number): string {
  const total = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(s)}` : `${pad2(m)}:${pad2(s)}`;
}

/** Whole seconds from now to the moment. */
export function secondsUntil(moment: Date, now: number): number {
  return Math.floor((moment.getTime() - now) / 1000);
}
