import { format } from "date-fns";
import type { ReactNode } from "react";
import { dateLocale, uiText } from "../../i18n/language";
import type { PeriodBreakdown } from "../../model/statistics";
import { Tooltip } from "../../ui/kit/Tooltip";
import { capitalizeFirst } from "../period/periodFunctions";

export const DONE_COLOR = "#30a46c";
export const MISSED_COLOR = "#f76b15";
export const LAVENDER = "#c4b5fd";
export const MAX_TAG_ROWS = 8;

const percent = (part: number, whole: number) => (whole > 0 ? Math.round((part / whole) * 100) : 0);

export function Card({ title, value, hint }: { title: string; value: ReactNode; hint?: string }) {
  return (
    <div className="rounded-[16px] border border-line bg-surface p-4" data-stat-card={title}>
      <p className="text-[12.5px] text-muted">{title}</p>
      <p className="mt-1 text-[26px] font-medium tracking-tight whitespace-nowrap" data-stat-value>
        {value}
      </p>
      {hint !== undefined && <p className="mt-1 text-[12px] text-subtle">{hint}</p>}
    </div>
  );
}

interface Segment {
  readonly label: string;
  readonly count: number;
  readonly color: string;
}

export function ProgressPanel({ breakdown }: { breakdown: PeriodBreakdown }) {
  const { done, missed, upcoming } = breakdown;
  const total = done + missed + upcoming;
  const segments: Segment[] = [
    { label: uiText.stats.done, count: done, color: DONE_COLOR },
    { label: uiText.stats.missedShort, count: missed, color: MISSED_COLOR },
    { label: uiText.stats.upcoming, count: upcoming, color: "var(--color-muted)" },
  ];
  return (
    <section className="mt-4 rounded-[16px] border border-line bg-surface p-4">
      <h2 className="mb-3 text-[13px] font-medium">{uiText.stats.progress}</h2>
      <div className="flex h-3 overflow-hidden rounded-full bg-hover">
        {segments
          .filter((s) => s.count > 0)
          .map((s) => {
            const tip = `${s.label}: ${s.count} · ${percent(s.count, total)}%`;
            return (
              <Tooltip key={s.label} label={tip}>
                <span
                  data-segment
                  aria-label={tip}
                  className="h-full"
                  style={{ width: `${(s.count / total) * 100}%`, backgroundColor: s.color }}
                />
              </Tooltip>
            );
          })}
      </div>
      <div className="mt-3 flex gap-5 text-[12.5px] text-muted">
        {segments.map((s) => (
          <span key={s.label} className="flex items-center gap-1.5" data-legend>
            <span className="size-2 rounded-full" style={{ backgroundColor: s.color }} aria-hidden="true" />
            {s.label}
            <span className="font-mono text-fg">{s.count}</span>
          </span>
        ))}
      </div>
    </section>
  );
}

export interface ShareRow {
  readonly key: string;
  readonly label: string;
  readonly color: string;
  readonly minutes: number;
  readonly count: number;
}

export function SharePanel({ title, rows, empty }: { title: string; rows: readonly ShareRow[]; empty?: string }) {
  const max = Math.max(1, ...rows.map((r) => r.minutes));
  return (
    <section className="min-w-0 flex-1 rounded-[16px] border border-line bg-surface p-4" data-panel={title}>
      <h2 className="mb-3 text-[13px] font-medium">{title}</h2>
      {rows.length === 0 && empty !== undefined ? (
        <p className="text-[13px] text-muted">{empty}</p>
      ) : (
        <div className="flex flex-col gap-2.5">
          {rows.map((r) => {
            const tip = `${r.label.trim()}: ${uiText.duration(r.minutes)} · ${uiText.events(r.count)}`;
            return (
              <Tooltip key={r.key} label={tip}>
                <div className="flex items-center gap-3 text-[13px]" data-share-row aria-label={tip}>
                  <span className="w-[38%] shrink-0 truncate">{r.label}</span>
                  <span className="h-2 flex-1 overflow-hidden rounded-full bg-hover">
                    <span
                      data-bar
                      className="block h-full rounded-full"
                      style={{ width: `${Math.max(2, (r.minutes / max) * 100)}%`, backgroundColor: r.color }}
                    />
                  </span>
                  <span className="min-w-[84px] shrink-0 text-right font-mono text-[12px] whitespace-nowrap text-muted">
                    {uiText.duration(r.minutes)}
                  </span>
                </div>
              </Tooltip>
            );
          })}
        </div>
      )}
    </section>
  );
}

function weekdayName(weekday: number, pattern: string): string {
  // 1 March 2026 was a Sunday.
  return capitalizeFirst(format(new Date(2026, 2, 1 + weekday), pattern, { locale: dateLocale }));
}

export function WeekdayChart({ days }: { days: PeriodBreakdown["byWeekday"] }) {
  const max = Math.max(1, ...days.map((d) => d.minutes));
  return (
    <section className="mt-4 rounded-[16px] border border-line bg-surface p-4">
      <h2 className="mb-3 text-[13px] font-medium">{uiText.stats.byWeekday}</h2>
      <div className="grid grid-cols-7 gap-3">
        {days.map((d) => {
          const tip = `${weekdayName(d.weekday, "EEEE")}: ${uiText.duration(d.minutes)}`;
          return (
            <Tooltip key={d.weekday} label={tip}>
              <div className="flex flex-col items-center gap-1.5" data-weekday={d.weekday} aria-label={tip}>
                <span className="h-4 font-mono text-[11px] whitespace-nowrap text-muted">
                  {d.minutes > 0 ? uiText.duration(d.minutes) : ""}
                </span>
                <div className="flex h-[120px] w-full items-end justify-center">
                  <span
                    className="block w-full max-w-[44px] rounded-[6px]"
                    style={{
                      height: `${(d.minutes / max) * 100}%`,
                      minHeight: d.minutes > 0 ? 3 : 0,
                      backgroundColor: LAVENDER,
                    }}
                  />
                </div>
                <span className="text-[12px] text-muted">{weekdayName(d.weekday, "EEEEEE")}</span>
              </div>
            </Tooltip>
          );
        })}
      </div>
    </section>
  );
}
