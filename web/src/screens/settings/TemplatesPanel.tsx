import { CalendarPlus, Trash2 } from "lucide-react";
import { newEventFromTemplate } from "../../flows/eventFlows";
import { uiText } from "../../i18n/language";
import { dataStore, useDataStore } from "../../store/dataStore";
import { IconButton } from "../../ui/kit/Button";
import { ColorDot } from "../../ui/kit/marks";
import { MISSING_SCHEDULE_COLOR } from "../period/useScheduleMap";
import { SettingsSection } from "./SettingsSection";

/** The saved event templates: a new event from one, or delete it. */
export function TemplatesPanel() {
  const templates = useDataStore((s) => s.settings.templates);
  const schedules = useDataStore((s) => s.schedules);
  if (templates.length === 0)
    return (
      <div className="rounded-[14px] border border-dashed border-glass px-4 py-6 text-center text-[13px] text-muted">
        {uiText.tpl.empty}
      </div>
    );
  return (
    <SettingsSection>
      {templates.map((t) => {
        const schedule = schedules.find((s) => s.id === t.scheduleId);
        const tags = t.tags.map((tag) => `#${tag}`).join(" ");
        return (
          <div key={t.id} className="flex items-center gap-3 px-4 py-3" data-template={t.name}>
            <ColorDot color={schedule?.color ?? MISSING_SCHEDULE_COLOR} />
            <div className="min-w-0 flex-1">
              <div className="truncate text-[14px]">{t.name}</div>
              <div className="truncate text-[12px] text-muted">
                {schedule ? `${schedule.icon} ${schedule.name} · ` : ""}
                {uiText.tpl.meta(t.durationMin, tags)}
              </div>
            </div>
            <IconButton label={uiText.tpl.newFrom(t.name)} onClick={() => newEventFromTemplate(t)}>
              <CalendarPlus size={16} />
            </IconButton>
            <IconButton label={uiText.tpl.delete} onClick={() => void dataStore.getState().deleteTemplate(t.id)}>
              <Trash2 size={16} />
            </IconButton>
          </div>
        );
      })}
    </SettingsSection>
  );
}
