import { useState, type FormEvent } from "react";
import { uiText } from "../../i18n/language";
import { displayHost, isWebUrl, withScheme } from "../../model/links";
import { useDataStore } from "../../store/dataStore";
import { Select } from "../../ui/controls/Select";
import { Button } from "../../ui/kit/Button";
import { Field, Input } from "../../ui/kit/Input";
import { ColorDot } from "../../ui/kit/marks";
import { Modal } from "../../ui/kit/Modal";

export const LINK_TITLE_MAX_LENGTH = 120;

export interface LinkDraft {
  /** null for a new link. */
  readonly id: string | null;
  readonly title: string;
  readonly url: string;
  readonly scheduleId: string | null;
}

export const emptyLinkDraft: LinkDraft = { id: null, title: "", url: "", scheduleId: null };

const FORM_ID = "link-editor-form";

function LinkForm({ draft, onClose }: { draft: LinkDraft; onClose(): void }) {
  const schedules = useDataStore((s) => s.schedules);
  const [url, setUrl] = useState(draft.url);
  const [title, setTitle] = useState(draft.title);
  const [scheduleId, setScheduleId] = useState(draft.scheduleId ?? "");
  const [tried, setTried] = useState(false);
  const target = withScheme(url);
  const valid = isWebUrl(target);

  const save = (e: FormEvent) => {
    e.preventDefault();
    setTried(true);
    if (!valid) return;
    const name = title.trim();
    void useDataStore.getState().saveLink(
      {
        title: name === "" ? displayHost(target) : name,
        url: target,
        scheduleId: scheduleId === "" ? null : scheduleId,
      },
      draft.id,
    );
    onClose();
  };

  return (
    <form id={FORM_ID} onSubmit={save} className="flex flex-col gap-4" noValidate>
      <Field label={uiText.links.url}>
        <Input
          autoFocus
          value={url}
          placeholder="https://"
          onChange={(e) => setUrl(e.currentTarget.value)}
          aria-invalid={tried && !valid}
        />
      </Field>
      <Field label={uiText.links.name}>
        <Input
          value={title}
          maxLength={LINK_TITLE_MAX_LENGTH}
          placeholder={uiText.links.namePh}
          onChange={(e) => setTitle(e.currentTarget.value)}
        />
      </Field>
      <div className="flex flex-col gap-1.5">
        <span className="text-[12px] text-muted">{uiText.links.schedule}</span>
        <Select<string>
          label={uiText.links.schedule}
          value={scheduleId}
          onChange={setScheduleId}
          options={[
            { value: "", label: uiText.links.noSchedule },
            ...schedules.map((s) => ({ value: s.id, label: s.name, icon: <ColorDot color={s.color} /> })),
          ]}
        />
      </div>
      {tried && !valid && (
        <p role="alert" className="text-[13px] text-now">
          {uiText.links.badUrl}
        </p>
      )}
      {/* Enter in a field submits the form. */}
      <button type="submit" hidden />
    </form>
  );
}

/** The editor of one own link; a new form for every link opened. */
export function LinkEditor({ draft, onClose }: { draft: LinkDraft | null; onClose(): void }) {
  return (
    <Modal
      open={draft !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      width={460}
      title={draft?.id ? uiText.links.editTitle : uiText.links.newTitle}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            {uiText.event.cancel}
          </Button>
          <Button variant="primary" type="submit" form={FORM_ID}>
            {uiText.links.save}
          </Button>
        </>
      }
    >
      {draft !== null && <LinkForm draft={draft} onClose={onClose} />}
    </Modal>
  );
}
