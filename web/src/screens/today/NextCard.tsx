import { openOccurrenceEditor } from "../../flows/eventFlows";
import { uiText } from "../../i18n/language";
import { formatTime } from "../../model/dates";
import type { Occurrence, Schedule } from "../../model/records";
import { ClockCountdown } from "../period/ClockCountdown";
import { OccurrenceContextMenu } from "../period/OccurrenceContextMenu";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import type { SecondClock } from "../../ui/secondClock";

const cardClass = "flex min-h-[176px] flex-col gap-3 rounded-2xl border p-5";

/** What comes next today, with a live countdown. */
export function NextCard({
  next,
  clock,
  schedule,
  timeFormat,
}: {
  next: Occurrence | null;
  clock: SecondClock;
  schedule: Schedule | undefined;
  timeFormat: string;
}) {
  if (!next) {
    return (
      <section className={`${cardClass} border-dashed border-glass`} aria-label={uiText.today.next}>
        <span className="text-[12px] font-medium uppercase tracking-wide text-muted">{uiText.today.next}</span>
        <div className="my-auto text-[15px] text-muted">{uiText.widget.nothing}</div>
      </section>
    );
  }
  const open = () => openOccurrenceEditor(next.event, next.date);
  return (
    <OccurrenceContextMenu occ={next}>
      <section
        role="button"
        tabIndex={0}
        aria-label={uiText.today.next}
        className={`${cardClass} cursor-default border-glass bg-surface text-left`}
        onClick={open}
        onKeyDown={(e) => {
          if (e.key === "Enter") open();
        }}
      >
        <div className="flex items-center gap-2 text-[12px] font-medium uppercase tracking-wide text-muted">
          <span
            className="size-2 rounded-full"
            style={{ backgroundColor: schedule?.color ?? MISSING_SCHEDULE_COLOR }}
          />
          {uiText.today.next}
          <span className="ml-auto font-mono normal-case">{formatTime(next.start, timeFormat)}</span>
        </div>
        <div className="line-clamp-2 text-[18px] font-medium leading-tight">{next.event.title}</div>
        <div className="mt-auto flex items-baseline gap-2">
          <span className="text-[13px] text-muted">{uiText.today.inWord}</span>
          <ClockCountdown clock={clock} to={next.start} className="font-mono text-[32px] leading-none tabular-nums" />
        </div>
      </section>
    </OccurrenceContextMenu>
  );
}
