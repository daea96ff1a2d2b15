import { ExternalLink } from "lucide-react";
import type { KeyboardEvent, RefObject } from "react";
import { uiText } from "../i18n/language";
import { openUrl } from "../platform/bridge";
import { joinClassNames } from "../ui/classNames";
import { DateField } from "../ui/controls/DateField";
import { Select } from "../ui/controls/Select";
import { TagInput } from "../ui/controls/TagInput";
import { TimePicker } from "../ui/controls/TimePicker";
import { IconButton } from "../ui/kit/Button";
import { Field, Input, Textarea } from "../ui/kit/Input";
import { ColorDot } from "../ui/kit/marks";
import { Switch } from "../ui/kit/Switch";
import { formDurationMin } from "./editorForm";
import { remindOptions } from "./editorTexts";
import { RepeatBlock } from "./RepeatBlock";
import { TemplateMenu } from "./TemplateMenu";
import type { EditorSession } from "./useEditorSession";

export interface EditorBodyProps {
  session: EditorSession;
  titleRef: RefObject<HTMLInputElement | null>;
}

const webUrl = /^https?:\/\//i;

export function EditorBody({ session: s, titleRef }: EditorBodyProps) {
  const { form, update } = s;
  const schedule = s.schedules.find((x) => x.id === form.scheduleId);
  const duration = formDurationMin(form);
  const remind = remindOptions(s.notifyBeforeMin);

  // A plain Enter saves from a single-line field unless the control handled the
  // key itself; Ctrl+Enter is the dialog's, wherever the focus is.
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== "Enter" || e.ctrlKey || e.metaKey || e.nativeEvent.isComposing) return;
    const target = e.target as HTMLElement;
    if (!e.defaultPrevented && target.tagName === "INPUT" && (target as HTMLInputElement).type !== "checkbox") {
      e.preventDefault();
      void s.save();
    }
  };

  return (
    <div className="flex flex-col gap-4" onKeyDown={onKeyDown}>
      <div
        className="h-1 rounded-full"
        style={{ backgroundColor: schedule?.color ?? "var(--c-line)" }}
        aria-hidden="true"
      />
      <div className="flex items-center gap-2">
        <Input
          ref={titleRef}
          value={form.title}
          maxLength={200}
          placeholder={uiText.event.titlePh}
          aria-label={uiText.event.title}
          onChange={(e) => update({ title: e.target.value })}
          className="h-11 text-[16px]"
        />
        {s.isNew && s.templates.length > 0 && (
          <TemplateMenu templates={s.templates} schedules={s.schedules} onPick={s.applyTemplate} />
        )}
      </div>

      {!s.isNew && (
        <div className="flex flex-col gap-2">
          <div className="flex items-center gap-2 text-[13px]">
            <Switch checked={s.done} onChange={(done) => s.setMarks({ done })} label={uiText.event.done} />
            <span>{uiText.event.done}</span>
            {s.onOccurrence && <span className="text-muted">{uiText.event.thisDay}</span>}
          </div>
          <Textarea
            rows={2}
            value={s.summary}
            placeholder={uiText.event.summaryPh}
            aria-label={uiText.event.summary}
            onChange={(e) => s.setMarks({ summary: e.target.value })}
          />
        </div>
      )}

      <div className="grid grid-cols-[1fr_auto_auto] items-end gap-2">
        <Field label={form.repeat !== "none" && !s.onOccurrence ? uiText.event.dateSeries : uiText.event.date}>
          <DateField
            value={form.date}
            onChange={(date) => date !== "" && update({ date })}
            label={uiText.event.date}
            weekStart={s.weekStart}
          />
        </Field>
        {!form.allDay && (
          <>
            <Field label={uiText.event.start}>
              <TimePicker
                value={form.startTime}
                onChange={(startTime) => update({ startTime })}
                label={uiText.event.start}
                className="w-[120px]"
                timeFormat={s.timeFormat}
              />
            </Field>
            <Field label={uiText.event.end}>
              <TimePicker
                value={form.endTime}
                onChange={(endTime) => update({ endTime })}
                label={uiText.event.end}
                className="w-[120px]"
                timeFormat={s.timeFormat}
              />
            </Field>
          </>
        )}
      </div>
      <div className="flex items-center gap-2 text-[13px]">
        <Switch checked={form.allDay} onChange={(allDay) => update({ allDay })} label={uiText.event.allDay} />
        <span>{uiText.event.allDay}</span>
        {duration !== null && <span className="ml-auto text-muted">{uiText.duration(duration)}</span>}
      </div>

      {s.conflictText && (
        <p className="rounded-[10px] bg-butter/10 px-3 py-2 text-[13px] text-butter-fg">{s.conflictText}</p>
      )}

      <div className="flex flex-wrap gap-1.5" role="group" aria-label={uiText.event.schedule}>
        {s.schedules.map((sc) => (
          <button
            key={sc.id}
            type="button"
            aria-pressed={sc.id === form.scheduleId}
            onClick={() => update({ scheduleId: sc.id })}
            className={joinClassNames(
              "inline-flex h-8 items-center gap-1.5 rounded-full border px-3 text-[13px] transition-colors duration-150",
              sc.id === form.scheduleId
                ? "border-fg/40 bg-hover text-fg"
                : "border-glass text-muted hover:bg-hover hover:text-fg",
            )}
          >
            <ColorDot color={sc.color} />
            {sc.icon && <span aria-hidden="true">{sc.icon}</span>}
            <span className="max-w-[160px] truncate">{sc.name}</span>
          </button>
        ))}
      </div>

      <RepeatBlock form={form} update={update} weekStart={s.weekStart} />

      {/* One above the other: side by side in this width, both the place's hint and the reminder's label were cut. */}
      <div className="grid gap-2">
        <Field label={uiText.event.location}>
          <Input
            value={form.location}
            placeholder={uiText.event.locationPh}
            onChange={(e) => update({ location: e.target.value })}
          />
        </Field>
        {/* All-day events are never reminded; the choice stays in the form for a switch back. */}
        {!form.allDay && (
          <Field label={uiText.event.remind}>
            <Select<number>
              value={form.remind}
              options={remind}
              onChange={(remind) => update({ remind })}
              label={uiText.event.remind}
              placeholder=""
            />
          </Field>
        )}
      </div>

      {s.showOptional ? (
        <>
          <Field label={uiText.event.url}>
            <div className="flex items-center gap-1">
              <Input value={form.url} placeholder="https://" onChange={(e) => update({ url: e.target.value })} />
              {webUrl.test(form.url.trim()) && (
                <IconButton
                  label={uiText.event.open}
                  onClick={() => void openUrl(form.url.trim()).catch(() => undefined)}
                >
                  <ExternalLink size={15} />
                </IconButton>
              )}
            </div>
          </Field>
          <div className="flex flex-col gap-1.5">
            <span className="text-[12px] text-muted">{uiText.event.tags}</span>
            <TagInput
              value={form.tags}
              onChange={(tags) => update({ tags })}
              suggestions={s.suggestions}
              placeholder={uiText.event.tagsPh}
              label={uiText.event.tags}
            />
          </div>
          <Field label={uiText.event.note}>
            <Textarea rows={3} value={form.note} onChange={(e) => update({ note: e.target.value })} />
          </Field>
        </>
      ) : (
        <button type="button" className="self-start text-[13px] text-muted hover:text-fg" onClick={s.revealOptional}>
          {uiText.event.more}
        </button>
      )}

      {s.message && (
        <p role="alert" className="text-[13px] text-now">
          {s.message}
        </p>
      )}
    </div>
  );
}
