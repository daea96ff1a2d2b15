import { addDays, format } from "date-fns";
import { useCallback, useMemo, useRef } from "react";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import { dateLocale } from "../../i18n/language";
import { formatDate } from "../../model/dates";
import type { Occurrence } from "../../model/records";
import { dataStore } from "../../store/dataStore";
import { textOnColor } from "../../ui/colors";
import { useNow } from "../../ui/hooks";
import { PageHeader } from "../../ui/PageHeader";
import { uiStore } from "../../ui/uiStore";
import { OccurrenceMenuArea } from "../period/OccurrenceContextMenu";
import { PeriodControl } from "../period/PeriodControl";
import { capitalizeFirst, monthGrid, normalWeekStart, periodTitle, sameDay } from "../period/periodFunctions";
import { useOccurrenceLists } from "../period/useOccurrences";
import { MISSING_SCHEDULE_COLOR, useScheduleMap } from "../period/useScheduleMap";
import { MonthCell } from "./MonthCell";
import { keepUnchangedLists, monthDayLists } from "./monthModel";
import { useChipDrag, type ChipDrag } from "./useChipDrag";

/** The month as six weeks of day cells with chips; a chip can be dragged to another day. */
export default function MonthView() {
  const cursor = uiStore((s) => s.cursor);
  const settings = dataStore((s) => s.settings);
  const schedules = useScheduleMap();
  const now = useNow(60_000);
  const weekStart = normalWeekStart(settings.weekStart);

  // The grid depends on the month only, not on the day the cursor is on.
  const firstMs = new Date(cursor.getFullYear(), cursor.getMonth(), 1).getTime();
  const { grid, texts, from, to } = useMemo(() => {
    const days = monthGrid(new Date(firstMs), weekStart);
    return { grid: days, texts: days.map(formatDate), from: days[0], to: addDays(days[0], 42) };
  }, [firstMs, weekStart]);
  // The weekday names change with the week start only, not with the events.
  const weekdays = useMemo(
    () => (
      <div className="grid shrink-0 grid-cols-7 pb-2">
        {grid.slice(0, 7).map((d) => {
          const wd = d.getDay();
          return (
            <span key={wd} className={`px-2 text-[12px] ${wd === 0 || wd === 6 ? "text-subtle" : "text-muted"}`}>
              {capitalizeFirst(format(d, "EEEEEE", { locale: dateLocale }))}
            </span>
          );
        })}
      </div>
    ),
    [grid],
  );
  const { lists: eventLists } = useOccurrenceLists(from, to);
  const shownLists = useRef<Map<string, Occurrence[]>>(new Map());
  const lists = useMemo(() => {
    const next = keepUnchangedLists(shownLists.current, monthDayLists(eventLists));
    shownLists.current = next;
    return next;
  }, [eventLists]);

  const { drag, press, onPointerMove, onPointerUp, onPointerCancel } = useChipDrag();
  const onOpen = useCallback((occ: Occurrence) => openOccurrenceEditor(occ.event, occ.date), []);
  // Asked on a right click only: a search of the day lists costs nothing per render.
  const lookup = useCallback(
    (key: string) => {
      for (const list of lists.values()) for (const o of list) if (o.key === key) return o;
      return undefined;
    },
    [lists],
  );
  const draggingKey = drag?.moved ? drag.occ.key : null;
  const over = drag?.moved ? drag.over : null;
  const monthIndex = cursor.getMonth();
  const nowMs = now.getTime();

  return (
    <div className="flex h-full min-h-0 flex-col">
      <PageHeader wide title={periodTitle("month", cursor, weekStart)}>
        <PeriodControl view="month" />
      </PageHeader>
      <div className="flex min-h-0 flex-1 flex-col px-8 pb-6">
        {weekdays}
        <OccurrenceMenuArea lookup={lookup}>
          <div
            className="grid min-h-0 flex-1 grid-cols-7 grid-rows-6 overflow-hidden rounded-xl border border-line"
            onPointerMove={onPointerMove}
            onPointerUp={onPointerUp}
            onPointerCancel={onPointerCancel}
            data-month-grid
          >
            {grid.map((day, i) => (
              <MonthCell
                key={texts[i]}
                day={day}
                text={texts[i]}
                list={lists.get(texts[i])}
                index={i}
                outside={day.getMonth() !== monthIndex}
                today={sameDay(day, now)}
                over={over === texts[i]}
                draggingKey={draggingKey}
                nowMs={nowMs}
                schedules={schedules}
                tagColors={settings.tagColors}
                timeFormat={settings.timeFormat}
                onPress={press}
                onOpen={onOpen}
              />
            ))}
          </div>
        </OccurrenceMenuArea>
      </div>
      {drag?.moved && (
        <DragLabel drag={drag} color={schedules.get(drag.occ.event.scheduleId)?.color ?? MISSING_SCHEDULE_COLOR} />
      )}
    </div>
  );
}

/** The title that follows the pointer while a chip is dragged. */
function DragLabel({ drag, color }: { drag: ChipDrag; color: string }) {
  return (
    <div
      className="pointer-events-none fixed z-50 flex h-6 max-w-[224px] items-center truncate rounded-md px-2 text-[12px] font-medium shadow-pop"
      style={{ left: drag.x + 10, top: drag.y + 10, backgroundColor: color, color: textOnColor(color) }}
      data-drag-label
    >
      <span className="truncate">{drag.occ.event.title}</span>
    </div>
  );
}
