import { Children, type ReactNode } from "react";

export interface SettingsSectionProps {
  title?: string;
  children: ReactNode;
}

/** A group of rows: an optional small heading, then a bordered box with lines between rows. */
export function SettingsSection({ title, children }: SettingsSectionProps) {
  return (
    <section className="mb-6">
      {title !== undefined && (
        <h2 className="mb-2 px-1 text-[12px] font-medium tracking-wide text-muted uppercase">{title}</h2>
      )}
      <div className="divide-y divide-line rounded-[14px] border border-glass bg-surface">
        {Children.toArray(children).filter(Boolean)}
      </div>
    </section>
  );
}

export interface SettingsRowProps {
  label: string;
  text?: string;
  children?: ReactNode;
}

/** The label with its hint on the left, the controls on the right. */
export function SettingsRow({ label, text, children }: SettingsRowProps) {
  return (
    <div className="flex items-center gap-4 px-4 py-3" data-settings-row={label}>
      <div className="min-w-0 flex-1">
        <div className="text-[14px]">{label}</div>
        {text !== undefined && text !== "" && <div className="mt-0.5 text-[12px] text-muted">{text}</div>}
      </div>
      {children !== undefined && <div className="flex shrink-0 items-center gap-2">{children}</div>}
    </div>
  );
}
