import { format } from "date-fns";
import { useCallback, useMemo, useState } from "react";
import { PageHeader } from "../../app/PageHeader";
import { useOccurrences } from "../../app/useOccurrences";
import { dateLocale, uiText } from "../../i18n/language";
import { parseDate } from "../../model/dates";
import type { Schedule } from "../../model/records";
import { summarizeOccurrences } from "../../model/statistics";
import { dataStore } from "../../store/dataStore";
import { useNow } from "../../ui/hooks";
import { Button } from "../../ui/kit/Button";
import { SparkleMark } from "../../ui/kit/marks";
import { uiStore } from "../../ui/uiStore";
import { OccurrenceMenuArea } from "../period/OccurrenceContextMenu";
import { PeriodControl } from "../period/PeriodControl";
import { capitalizeFirst, sameDay } from "../period/periodFunctions";
import { MISSING_SCHEDULE_COLOR, useScheduleMap } from "../period/useScheduleMap";
import { AgendaRow } from "./AgendaRow";
import { AGENDA_STEP_DAYS, agendaGroups, agendaRange, agendaSpanText, type AgendaGroup } from "./agendaModel";

/** The coming weeks from the cursor's day, grouped by day; grows four weeks at a time. */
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
  const occurrences = useOccurrences(range.from, range.to);
  const groups = useMemo(() => agendaGroups(occurrences, range.from), [occurrences, range]);
  const subtitle = useMemo(() => {
    const span = agendaSpanText(range);
    return occurrences.length > 0 ? `${span} · ${uiText.summary(summarizeOccurrences(occurrences), true)}` : span;
  }, [range, occurrences]);
  const selected = useMemo(() => new Set(selection.map((o) => o.key)), [selection]);
  const byKey = useMemo(() => new Map(occurrences.map((o) => [o.key, o])), [occurrences]);
  const lookup = useCallback((key: string) => byKey.get(key), [byKey]);

  return (
    <div className="scroll h-full overflow-y-auto">
      <PageHeader title={uiText.nav.agenda} subtitle={subtitle}>
        <PeriodControl view="agenda" />
      </PageHeader>
      <OccurrenceMenuArea lookup={lookup}>
        <div className="page flex flex-col gap-4 pb-16">
          {groups.length === 0 && (
            <div className="flex flex-col items-center gap-3 py-16 text-muted">
              <SparkleMark width={32} height={32} className="text-lavender" />
              <span className="text-[15px]">{uiText.agenda.empty}</span>
            </div>
          )}
          {groups.map((g) => (
            <AgendaDay key={g.date} group={g} now={now} selected={selected} schedules={schedules} timeFormat={timeFormat} />
          ))}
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

interface AgendaDayProps {
  group: AgendaGroup;
  now: Date;
  selected: ReadonlySet<string>;
  schedules: ReadonlyMap<string, Schedule>;
  timeFormat: string;
}

function AgendaDay({ group, now, selected, schedules, timeFormat }: AgendaDayProps) {
  const day = parseDate(group.date);
  const today = sameDay(day, now);
  const minutes = summarizeOccurrences(group.items).minutes;
  const nowMs = now.getTime();
  return (
    <section className="flex gap-6" data-agenda-day={group.date}>
      <div className="w-[148px] shrink-0">
        <button
          type="button"
          className="sticky top-4 flex w-full flex-col items-start gap-0.5 rounded-xl p-2 text-left hover:bg-hover"
          onClick={() => uiStore.getState().go("today", day)}
        >
          <span className={`text-[32px] font-medium leading-none tracking-tight ${today ? "text-lavender" : ""}`}>{day.getDate()}</span>
          <span className="text-[13px]">{capitalizeFirst(format(day, "EEEE", { locale: dateLocale }))}</span>
          <span className="text-[11px] text-muted">{format(day, "LLL yyyy", { locale: dateLocale })}</span>
          {today && <span className="mt-1 rounded-full bg-lavender px-2 py-0.5 text-[11px] font-medium text-ink">{uiText.nav.today}</span>}
          <span className="mt-1 text-[11px] text-muted">{minutes > 0 ? uiText.duration(minutes) : ""}</span>
        </button>
      </div>
      <div className="min-w-0 flex-1 self-start overflow-hidden rounded-2xl border border-glass bg-surface">
        {group.items.map((o) => (
          <AgendaRow
            key={o.key}
            occ={o}
            color={schedules.get(o.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR}
            timeFormat={timeFormat}
            ended={o.end.getTime() <= nowMs}
            selected={selected.has(o.key)}
          />
        ))}
      </div>
    </section>
  );
}
