import { ArrowUpRight } from "lucide-react";
import type { CSSProperties, ReactNode } from "react";
import { uiText } from "../../i18n/language";
import { joinClassNames } from "../../ui/classNames";
import { uiStore, type ViewId } from "../../ui/uiStore";

export const cardPanel = "relative flex flex-col overflow-hidden rounded-[20px] border border-glass bg-surface p-5";

/** Grid place and entry delay of the card at `index` (0-based) in the grid. */
export function cardPlace(index: number, span: string): { className: string; style: CSSProperties } {
  return { className: joinClassNames("animate-rise", span), style: { animationDelay: `${(index + 1) * 40}ms` } };
}

export interface HomeCardProps {
  title: string;
  aside?: ReactNode;
  /** The view the round open button leads to; none draws no button. */
  view?: ViewId;
  className?: string;
  style?: CSSProperties;
  children: ReactNode;
}

/** The frame of a home card: a small muted title, an aside and the open button. */
export function HomeCard({ title, aside, view, className, style, children }: HomeCardProps) {
  return (
    <section aria-label={title} className={joinClassNames(cardPanel, className)} style={style}>
      <header className="mb-4 flex min-h-7 items-center gap-2">
        <h2 className="text-[13px] font-medium text-muted">{title}</h2>
        {aside !== undefined && aside !== null && aside !== "" && (
          <span className="text-[12px] text-subtle">{aside}</span>
        )}
        {view && (
          <button
            type="button"
            aria-label={`${uiText.home.open}: ${title}`}
            onClick={() => uiStore.getState().go(view)}
            className="ml-auto inline-flex size-7 items-center justify-center rounded-full border border-glass text-muted transition-colors hover:bg-hover hover:text-fg"
          >
            <ArrowUpRight size={14} />
          </button>
        )}
      </header>
      {children}
    </section>
  );
}
