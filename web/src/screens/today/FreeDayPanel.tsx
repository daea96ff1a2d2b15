import { format } from "date-fns";
import { Plus } from "lucide-react";
import { openNewEvent } from "../../flows/eventFlows";
import { dateLocale, uiText } from "../../i18n/language";
import { formatTime } from "../../model/dates";
import type { Occurrence, Schedule } from "../../model/records";
import { Button } from "../../ui/kit/Button";
import { SparkleMark } from "../../ui/kit/marks";
import { Tooltip } from "../../ui/kit/Tooltip";
import { uiStore } from "../../ui/uiStore";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";

export interface FreeDayPanelProps {
  day: Date;
  isToday: boolean;
  /** The first occurrence of the following days, if any. */
  upcoming: Occurrence | null;
  schedule: Schedule | undefined;
  timeFormat: string;
}

/** A day without any occurrence: an invitation to add one, and what comes up next. */
export function FreeDayPanel({ day, isToday, upcoming, schedule, timeFormat }: FreeDayPanelProps) {
  return (
    <div className="flex flex-col items-center gap-4 py-20 text-center">
      <div className="relative flex size-24 items-center justify-center">
        <div className="qorv-gradient absolute inset-0 rounded-full opacity-30 blur-2xl" />
        <SparkleMark width={44} height={44} className="relative text-lavender-fg" />
      </div>
      <h2 className="text-[22px] font-medium tracking-tight">{uiText.today.emptyTitle}</h2>
      <p className="text-[14px] text-muted">{uiText.today.emptyText}</p>
      <Button
        variant="primary"
        onClick={() =>
          isToday ? openNewEvent() : openNewEvent(new Date(day.getFullYear(), day.getMonth(), day.getDate(), 10))
        }
      >
        <Plus size={16} />
        {uiText.today.emptyCreate}
      </Button>
      {upcoming && (
        <Tooltip label={upcoming.event.title}>
          <button
            type="button"
            className="mt-2 flex max-w-[480px] items-center gap-2 rounded-full border border-glass px-4 py-2 text-[13px] hover:bg-hover"
            onClick={() => uiStore.getState().go("today", upcoming.start)}
          >
            <span
              className="size-2 shrink-0 rounded-full"
              style={{ backgroundColor: schedule?.color ?? MISSING_SCHEDULE_COLOR }}
            />
            <span className="text-muted">{uiText.today.emptyNext}:</span>
            <span className="truncate">{upcoming.event.title}</span>
            <span className="shrink-0 text-muted">
              {format(upcoming.start, "d MMM", { locale: dateLocale })}, {formatTime(upcoming.start, timeFormat)}
            </span>
          </button>
        </Tooltip>
      )}
    </div>
  );
}
