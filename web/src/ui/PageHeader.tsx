import type { ReactNode } from "react";
import { joinClassNames } from "./classNames";

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  /** Actions at the right. */
  children?: ReactNode;
  /** Full width with side padding instead of the page column. */
  wide?: boolean;
}

/** The header every screen starts with. */
export function PageHeader({ title, subtitle, children, wide }: PageHeaderProps) {
  return (
    <header className={joinClassNames("flex items-end gap-4 pt-7 pb-5", wide ? "px-8" : "page")}>
      <div className="min-w-0 flex-1">
        <h1 className="truncate text-[28px] leading-tight font-medium tracking-[-0.045em]">{title}</h1>
        {subtitle !== undefined && subtitle !== null && subtitle !== "" && (
          <p className="mt-2 text-[14px] text-muted">{subtitle}</p>
        )}
      </div>
      {children !== undefined && children !== null && (
        <div className="flex shrink-0 items-center gap-2">{children}</div>
      )}
    </header>
  );
}
