import type { ComponentPropsWithRef, CSSProperties } from "react";
import { joinClassNames } from "../classNames";

/** A key cap. */
export function Kbd({ className, ...rest }: ComponentPropsWithRef<"kbd">) {
  return (
    <kbd
      className={joinClassNames(
        "inline-flex h-5 min-w-5 items-center justify-center rounded-[6px] border border-glass px-1 font-mono text-[10px] text-muted",
        className,
      )}
      {...rest}
    />
  );
}

/** The product's mark: a four-pointed star in the current colour. */
export function SparkleMark({ className, ...rest }: Omit<ComponentPropsWithRef<"svg">, "viewBox">) {
  return (
    // Size by attribute, so any size class given by the caller wins.
    <svg
      width={12}
      height={12}
      viewBox="0 0 24 24"
      aria-hidden="true"
      className={joinClassNames("shrink-0", className)}
      {...rest}
    >
      <path d="M12 1Q12 12 23 12Q12 12 12 23Q12 12 1 12Q12 12 12 1Z" fill="currentColor" />
    </svg>
  );
}

export interface ColorDotProps extends ComponentPropsWithRef<"span"> {
  color: string;
}

export function ColorDot({ color, className, style, ...rest }: ColorDotProps) {
  const fill: CSSProperties = { ...style, backgroundColor: color };
  return (
    <span className={joinClassNames("inline-block size-2.5 shrink-0 rounded-full", className)} style={fill} {...rest} />
  );
}
