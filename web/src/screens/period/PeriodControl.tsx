import { ChevronLeft, ChevronRight } from "lucide-react";
import { memo } from "react";
import { uiText } from "../../i18n/language";
import { useNow } from "../../ui/hooks";
import { Button, IconButton } from "../../ui/kit/Button";
import { Kbd } from "../../ui/kit/marks";
import { Tooltip } from "../../ui/kit/Tooltip";
import { uiStore } from "../../ui/uiStore";
import { sameDay, stepPeriod, type PeriodView } from "./periodFunctions";

function tip(label: string, key: string) {
  return (
    <span className="inline-flex items-center gap-2">
      {label}
      <Kbd>{key}</Kbd>
    </span>
  );
}

/**
 * Previous, today and next: moves the UI store's cursor by the view's period.
 * It reads the cursor itself, so a screen drawn again for its events leaves it be.
 */
export const PeriodControl = memo(function PeriodControl({ view }: { view: PeriodView }) {
  const cursor = uiStore((s) => s.cursor);
  const setCursor = uiStore((s) => s.setCursor);
  // Once a minute is enough for "is the cursor on today" to follow midnight.
  const now = useNow(60_000);
  const onToday = view === "today" && sameDay(cursor, now);
  return (
    <div className="flex items-center gap-1">
      <Tooltip label={tip(uiText.period.prev, "←")}>
        <IconButton
          label={uiText.period.prev}
          tip={false}
          size="sm"
          onClick={() => setCursor(stepPeriod(view, cursor, -1))}
        >
          <ChevronLeft size={16} />
        </IconButton>
      </Tooltip>
      <Tooltip label={tip(uiText.period.today, "T")}>
        <Button size="sm" variant="outline" disabled={onToday} onClick={() => setCursor(new Date())}>
          {uiText.period.today}
        </Button>
      </Tooltip>
      <Tooltip label={tip(uiText.period.next, "→")}>
        <IconButton
          label={uiText.period.next}
          tip={false}
          size="sm"
          onClick={() => setCursor(stepPeriod(view, cursor, 1))}
        >
          <ChevronRight size={16} />
        </IconButton>
      </Tooltip>
    </div>
  );
});
