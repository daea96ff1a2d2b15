import { uiText } from "../../i18n/language";
import { formatTimeRange } from "../../model/dates";
import { HOUR_PX } from "./weekLayout";

/** The box shown while dragging over empty time to create an event. */
export function CreatePreview({
  day,
  from,
  to,
  startHour,
  timeFormat,
}: {
  day: Date;
  from: number;
  to: number;
  startHour: number;
  timeFormat: string;
}) {
  const at = (minute: number) => new Date(day.getFullYear(), day.getMonth(), day.getDate(), startHour, minute);
  const length = to - from;
  return (
    <div
      className="pointer-events-none absolute inset-x-0.5 z-20 flex flex-col gap-0.5 overflow-hidden rounded-[8px] border border-lavender bg-lavender/25 px-1.5 py-1 text-[11px] text-fg"
      style={{ top: (from / 60) * HOUR_PX, height: (length / 60) * HOUR_PX }}
      data-create-preview
    >
      <span className="font-mono">{formatTimeRange(at(from), at(to), timeFormat)}</span>
      {length >= 30 && <span className="text-muted">{uiText.duration(length)}</span>}
    </div>
  );
}
