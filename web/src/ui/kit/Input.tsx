import type { ComponentPropsWithRef, ReactNode } from "react";
import { joinClassNames } from "../classNames";

const field =
  "w-full rounded-[12px] border border-glass bg-surface px-3 text-[14px] text-fg placeholder:text-subtle " +
  "transition-[border-color,box-shadow] duration-150 hover:border-faint " +
  "focus:border-lavender focus:shadow-[0_0_0_3px_rgb(196_181_253_/_0.18)]";

export function Input({ className, ...rest }: ComponentPropsWithRef<"input">) {
  return <input spellCheck={false} className={joinClassNames(field, "h-9", className)} {...rest} />;
}

export function Textarea({ className, ...rest }: ComponentPropsWithRef<"textarea">) {
  return (
    <textarea
      spellCheck={false}
      className={joinClassNames(field, "scroll resize-none py-2 leading-relaxed", className)}
      {...rest}
    />
  );
}

export interface FieldProps {
  label: ReactNode;
  children: ReactNode;
  hint?: ReactNode;
  className?: string;
}

/** A caption above its control; clicking the caption focuses the control. */
export function Field({ label, children, hint, className }: FieldProps) {
  return (
    <label className={joinClassNames("flex flex-col gap-1.5", className)}>
      <span className="text-[12px] text-muted">{label}</span>
      {children}
      {hint !== undefined && hint !== null && hint !== "" && <span className="text-[12px] text-muted">{hint}</span>}
    </label>
  );
}
