import { format } from "date-fns";
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { dateLocale, uiText } from "../../i18n/language";
import { formatDate, parseDate } from "../../model/dates";
import type { Occurrence, Schedule } from "../../model/records";
import { joinSummaries } from "../../model/statistics";
import { dataStore } from "../../store/dataStore";
import { useNow } from "../../ui/hooks";
import { Button } from "../../ui/kit/Button";
import { SparkleMark } from "../../ui/kit/marks";
import { ShapeHeights, useDrawnSpan, useFocusedKey, useFontsLoaded } from "../../ui/listWindow";
import { PageHeader } from "../../ui/PageHeader";
import { uiStore } from "../../ui/uiStore";
import { OccurrenceMenuArea } from "../period/OccurrenceContextMenu";
import { PeriodControl } from "../period/PeriodControl";
import { capitalizeFirst, sameDay } from "../period/periodFunctions";
import { useOccurrenceLists } from "../period/useOccurrences";
import { MISSING_SCHEDULE_COLOR, useScheduleMap } from "../period/useScheduleMap";
import { AgendaRow } from "./AgendaRow";
import { agendaDays, findInDays, type AgendaDays } from "./agendaDays";
import { AGENDA_STEP_DAYS, agendaRange, agendaSpanText, type AgendaGroup } from "./agendaModel";
import {
  AGENDA_GUESSES,
  agendaLayout,
  dayMinutes,
  dayShape,
  drawnAgenda,
  groupParts,
  rowShape,
  type AgendaLayout,
  type DayPiece,
  type RowPiece,
} from "./agendaWindow";

/**
 * The coming weeks from the cursor's day, grouped by day; grows four weeks at
 * a time. Only the days and rows near the scroll view are in the document.
 */
export default function AgendaView() {
  const cursor = uiStore((s) => s.cursor);
  const selection = uiStore((s) => s.selection);
  const timeFormat = dataStore((s) => s.settings.timeFormat);
  const schedules = useScheduleMap();
  const now = useNow(60_000);
  // Kept while the screen is shown, also across cursor changes.
  const [lengthDays, setLengthDays] = useState(AGENDA_STEP_DAYS);

  const dayMs = new Date(cursor.getFullYear(), cursor.getMonth(), cursor.getDate()).getTime();
  const range = useMemo(() => agendaRange(new Date(dayMs), lengthDays), [dayMs, lengthDays]);
  const { events, lists } = useOccurrenceLists(range.from, range.to);
  // Mended from the days before: a save rebuilds only the days it touches.
  const shownDays = useRef<AgendaDays | null>(null);
  const groups = useMemo(() => {
    const days = agendaDays(shownDays.current, events, lists, range.from, range.to);
    shownDays.current = days;
    return days.groups;
  }, [events, lists, range]);
  const subtitle = useMemo(() => {
    const span = agendaSpanText(range);
    return groups.length > 0 ? `${span} · ${uiText.summary(joinSummaries(groups.map(groupParts)), true)}` : span;
  }, [range, groups]);
  const selected = useMemo(() => new Set(selection.map((o) => o.key)), [selection]);
  const lookup = useCallback((key: string) => findInDays(groups, key), [groups]);

  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const [sizes] = useState(() => new ShapeHeights(AGENDA_GUESSES));
  // Bumped when a drawn day or row measured otherwise than laid out.
  const [measured, setMeasured] = useState(0);
  const fontLoads = useFontsLoaded(sizes);
  const todayDate = formatDate(now);
  const minutes = useMemo(() => dayMinutes(groups), [groups]);
  // `measured` and `fontLoads` stand for what `sizes` has learnt and forgotten.
  const layout = useMemo(
    () => agendaLayout(groups, minutes, todayDate, sizes),
    [groups, minutes, todayDate, sizes, measured, fontLoads],
  );
  const span = useDrawnSpan(scroller, list, layout);
  const focused = useFocusedKey(list, "data-occurrence");
  const drawn = useMemo(() => drawnAgenda(layout, span, focused), [layout, span, focused]);

  useLayoutEffect(() => {
    if (list && learnSizes(list, layout, drawnRows(layout, drawn), todayDate, sizes)) setMeasured((n) => n + 1);
  }, [list, drawn, layout, todayDate, sizes]);

  return (
    <div ref={setScroller} className="scroll h-full overflow-y-auto">
      <PageHeader title={uiText.nav.agenda} subtitle={subtitle}>
        <PeriodControl view="agenda" />
      </PageHeader>
      <OccurrenceMenuArea lookup={lookup}>
        <div ref={setList} className="page flex flex-col gap-4 pb-16">
          {groups.length === 0 && (
            <div className="flex flex-col items-center gap-3 py-16 text-muted">
              <SparkleMark width={32} height={32} className="text-lavender-fg" />
              <span className="text-[15px]">{uiText.agenda.empty}</span>
            </div>
          )}
          {drawn.map((piece) =>
            "space" in piece ? (
              <div key={`space:${piece.key}`} aria-hidden="true" style={{ height: piece.space }} />
            ) : (
              <AgendaDay
                key={groups[piece.day].date}
                group={groups[piece.day]}
                minutes={minutes[piece.day]}
                rows={piece.rows}
                now={now}
                selected={selected}
                schedules={schedules}
                timeFormat={timeFormat}
              />
            ),
          )}
          <div className="flex justify-center pt-2">
            <Button variant="outline" onClick={() => setLengthDays((n) => n + AGENDA_STEP_DAYS)}>
              {uiText.agenda.more}
            </Button>
          </div>
        </div>
      </OccurrenceMenuArea>
    </div>
  );
}

/** The drawn rows' occurrences by key. */
function drawnRows(layout: AgendaLayout, drawn: readonly DayPiece[]): Map<string, Occurrence> {
  const byKey = new Map<string, Occurrence>();
  for (const piece of drawn) {
    if ("space" in piece) continue;
    const items = layout.groups[piece.day].items;
    for (const row of piece.rows)
      if (!("space" in row)) for (let i = row.from; i < row.to; i++) byKey.set(items[i].key, items[i]);
  }
  return byKey;
}

/** Measures the drawn days' labels and rows; true when one differs from the layout. */
function learnSizes(
  list: HTMLElement,
  layout: AgendaLayout,
  byKey: ReadonlyMap<string, Occurrence>,
  todayDate: string,
  sizes: ShapeHeights,
): boolean {
  let changed = false;
  for (const row of list.querySelectorAll<HTMLElement>("[data-occurrence]")) {
    const occ = byKey.get(row.dataset.occurrence ?? "");
    if (occ) changed = sizes.learn(rowShape(occ), occ.key, row.getBoundingClientRect().height) || changed;
  }
  const index = new Map(layout.groups.map((g, i) => [g.date, i]));
  for (const day of list.querySelectorAll<HTMLElement>("[data-agenda-day]")) {
    const date = day.dataset.agendaDay ?? "";
    const i = index.get(date);
    const label = day.querySelector("button");
    if (i !== undefined && label)
      changed =
        sizes.learn(dayShape(date === todayDate, layout.minutes[i]), date, label.getBoundingClientRect().height) ||
        changed;
  }
  return changed;
}

interface AgendaDayProps {
  group: AgendaGroup;
  minutes: number;
  /** The drawn rows, and space for the others. */
  rows: readonly RowPiece[];
  now: Date;
  selected: ReadonlySet<string>;
  schedules: ReadonlyMap<string, Schedule>;
  timeFormat: string;
}

function AgendaDay({ group, minutes, rows, now, selected, schedules, timeFormat }: AgendaDayProps) {
  const day = parseDate(group.date);
  const today = sameDay(day, now);
  const nowMs = now.getTime();
  return (
    <section className="flex gap-6" data-agenda-day={group.date}>
      <div className="w-[148px] shrink-0">
        <button
          type="button"
          className="sticky top-4 flex w-full flex-col items-start gap-0.5 rounded-xl p-2 text-left hover:bg-hover"
          onClick={() => uiStore.getState().go("today", day)}
        >
          <span className={`text-[32px] font-medium leading-none tracking-tight ${today ? "text-lavender-fg" : ""}`}>
            {day.getDate()}
          </span>
          <span className="text-[13px]">{capitalizeFirst(format(day, "EEEE", { locale: dateLocale }))}</span>
          <span className="text-[11px] text-muted">{format(day, "LLL yyyy", { locale: dateLocale })}</span>
          {today && (
            <span className="mt-1 rounded-full bg-lavender px-2 py-0.5 text-[11px] font-medium text-ink">
              {uiText.nav.today}
            </span>
          )}
          <span className="mt-1 text-[11px] text-muted">{minutes > 0 ? uiText.duration(minutes) : ""}</span>
        </button>
      </div>
      <div className="min-w-0 flex-1 self-start overflow-hidden rounded-2xl border border-glass bg-surface">
        {/* One flat list of keyed elements: a row keeps its element (and the focus) when the pieces around it change. */}
        {rows.flatMap((piece, i) =>
          "space" in piece ? (
            <div key={`space:${i}`} aria-hidden="true" style={{ height: piece.space }} />
          ) : (
            group.items
              .slice(piece.from, piece.to)
              .map((o) => (
                <AgendaRow
                  key={o.key}
                  occ={o}
                  color={schedules.get(o.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR}
                  timeFormat={timeFormat}
                  ended={o.end.getTime() <= nowMs}
                  selected={selected.has(o.key)}
                />
              ))
          ),
        )}
      </div>
    </section>
  );
}
