import { memo } from "react";
import { openOccurrenceEditor } from "../../flows/eventFlows";
import type { Occurrence } from "../../model/records";
import { textOnColor } from "../../ui/colors";

/** An all-day occurrence in the week's all-day row; its right-click menu belongs to the row. */
export const AllDayChip = memo(function AllDayChip({ occ, color }: { occ: Occurrence; color: string }) {
  return (
    <button
      type="button"
      data-occurrence={occ.key}
      className="h-5 w-full truncate rounded-[6px] px-1.5 text-left text-[11.5px] font-medium"
      style={{ backgroundColor: color, color: textOnColor(color) }}
      onClick={() => openOccurrenceEditor(occ.event, occ.date)}
    >
      {occ.event.title}
    </button>
  );
});
