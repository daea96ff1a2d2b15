import { uiText } from "../i18n/language";
import { joinClassNames } from "../ui/classNames";
import { DateField } from "../ui/controls/DateField";
import { NumberStepper } from "../ui/controls/NumberStepper";
import { SegmentedControl } from "../ui/controls/SegmentedControl";
import { weekdayOf, type EditorForm, type RepeatKind } from "./editorForm";
import { WEEKDAY_BUTTONS, weekdayShort } from "./editorTexts";

export interface RepeatBlockProps {
  form: EditorForm;
  update(patch: Partial<EditorForm>): void;
  /** The until calendar's first day: 1 Monday, 0 Sunday. */
  weekStart: number;
}

export function RepeatBlock({ form, update, weekStart }: RepeatBlockProps) {
  const setRepeat = (repeat: RepeatKind) => {
    // Switching to weekly starts from the weekday of the date now in the form.
    if (repeat === "weekly" && form.repeat !== "weekly") update({ repeat, days: [weekdayOf(form.date)] });
    else update({ repeat });
  };
  const toggleDay = (day: number) =>
    update({ days: form.days.includes(day) ? form.days.filter((d) => d !== day) : [...form.days, day] });

  const lead = form.repeat === "weekly" ? uiText.event.everyWeek(form.interval) : uiText.event.every(form.interval);

  return (
    <div className="flex flex-col gap-3">
      <SegmentedControl<RepeatKind>
        value={form.repeat}
        onChange={setRepeat}
        options={[
          { value: "none", label: uiText.event.repeatNone },
          { value: "weekly", label: uiText.event.repeatWeekly },
          { value: "daily", label: uiText.event.repeatDaily },
        ]}
        className="self-start"
      />
      {form.repeat === "weekly" && (
        <div className="flex gap-1.5">
          {WEEKDAY_BUTTONS.map((day) => {
            const on = form.days.includes(day);
            return (
              <button
                key={day}
                type="button"
                aria-pressed={on}
                onClick={() => toggleDay(day)}
                className={joinClassNames(
                  "size-8 rounded-full border text-[12px] transition-colors duration-150",
                  on ? "border-lavender bg-lavender text-ink" : "border-glass text-muted hover:bg-hover hover:text-fg",
                )}
              >
                {weekdayShort(day)}
              </button>
            );
          })}
        </div>
      )}
      {form.repeat !== "none" && (
        <div className="flex flex-wrap items-center gap-2 text-[13px] text-muted">
          <span>{lead}</span>
          <NumberStepper
            value={form.interval}
            onChange={(interval) => update({ interval })}
            min={1}
            max={365}
            label={lead}
          />
          <span>{form.repeat === "weekly" ? uiText.event.weeks(form.interval) : uiText.event.days(form.interval)}</span>
          <span className="ml-2">{uiText.event.until}</span>
          <DateField
            value={form.until}
            onChange={(until) => update({ until })}
            min={form.date}
            clearable
            placeholder={uiText.event.untilNone}
            label={uiText.event.until}
            className="w-[220px]"
            weekStart={weekStart}
          />
        </div>
      )}
    </div>
  );
}
