// One toast: badge, two lines, its buttons, the details under it and the
// close button that appears under the pointer.
import { useLayoutEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { uiText } from "../i18n/language";
import { textOnColor } from "../ui/colors";
import { joinClassNames } from "../ui/classNames";
import { SparkleMark } from "../ui/kit/marks";
import type { ToastItem } from "./toastList";

export type PillAnswer = "body" | "close" | "snooze" | "done" | "undo" | "later" | "install";

const DEFAULT_COLOR = "#c4b5fd";
const MARKED_COLOR = "#b8ecc8";
const EASE = "cubic-bezier(0.32, 0.72, 0, 1)";

function PillButton({ accent, onClick, children }: { accent?: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      onClick={(e: MouseEvent) => {
        // A button is not a click on the toast's body.
        e.stopPropagation();
        onClick();
      }}
      className={joinClassNames(
        "h-8 min-w-0 shrink truncate rounded-full px-3 text-[13px] font-medium transition-[background-color,color,filter] duration-150",
        accent ? "bg-lavender text-ink hover:brightness-105" : "text-muted hover:bg-hover hover:text-fg",
      )}
    >
      {children}
    </button>
  );
}

function Badge({ item }: { item: ToastItem }) {
  const fill = item.marked ? MARKED_COLOR : (item.color ?? DEFAULT_COLOR);
  const withIcon = !item.marked && !!item.icon;
  return (
    <div className="relative grid size-10 shrink-0 place-items-center">
      <span className="absolute inset-0 rounded-full" style={{ background: fill, opacity: withIcon ? 0.22 : 1 }} />
      {item.marked ? (
        <svg
          viewBox="0 0 24 24"
          width={18}
          height={18}
          aria-hidden="true"
          className="relative animate-pop-in"
          style={{ color: textOnColor(fill) }}
        >
          <path
            d="M5 12.5l4.5 4.5L19 7.5"
            fill="none"
            stroke="currentColor"
            strokeWidth={2.4}
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </svg>
      ) : withIcon ? (
        <span className="relative text-[19px] leading-none">{item.icon}</span>
      ) : (
        <SparkleMark className="relative size-[16px]" style={{ color: textOnColor(fill) }} />
      )}
    </div>
  );
}

function Buttons({ item, answer }: { item: ToastItem; answer: (a: PillAnswer) => void }) {
  if (item.action) {
    return item.marked ? (
      <PillButton onClick={() => answer("undo")}>{item.action.undo}</PillButton>
    ) : (
      <>
        <PillButton onClick={() => answer("snooze")}>{item.action.snooze}</PillButton>
        <PillButton accent onClick={() => answer("done")}>
          {item.action.done}
        </PillButton>
      </>
    );
  }
  if (item.update) {
    return (
      <>
        <PillButton onClick={() => answer("later")}>{item.update.later}</PillButton>
        <PillButton accent onClick={() => answer("install")}>
          {item.update.install}
        </PillButton>
      </>
    );
  }
  return null;
}

/** True while the element's one line is cut (the pill gives the title one line). */
function useCut(text: string) {
  const ref = useRef<HTMLDivElement>(null);
  const [cut, setCut] = useState(false);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setCut(el.scrollWidth > el.clientWidth);
    measure();
    // The faces load after the first layout and change the text's width.
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [text]);
  return { ref, cut };
}

export function ToastPill({ item, answer }: { item: ToastItem; answer: (a: PillAnswer) => void }) {
  const title = useCut(item.title);
  const given = !item.marked ? (item.details ?? []) : [];
  // A title the pill cuts is read whole in the details.
  const wholeTitle = title.cut && !item.marked;
  const details = wholeTitle ? [item.title, ...given] : given;
  const hasButtons = !!item.action || !!item.update;
  return (
    <div
      data-toast={item.id}
      data-leaving={item.leaving ? "" : undefined}
      // One column no wider than the list: a long line is cut, not the pill.
      className={joinClassNames(
        "grid grid-cols-[minmax(0,1fr)]",
        item.leaving ? "pointer-events-none" : "animate-toast-in",
      )}
      style={{
        gridTemplateRows: item.leaving ? "0fr" : "1fr",
        opacity: item.leaving ? 0 : 1,
        transform: item.leaving ? "translateY(-12px) scale(0.96)" : "none",
        transition: `grid-template-rows 260ms ${EASE}, opacity 260ms ${EASE}, transform 260ms ${EASE}`,
      }}
    >
      <div className="min-h-0">
        <div className="group relative pb-2">
          <div
            role="button"
            tabIndex={-1}
            data-toast-pill
            onClick={() => answer("body")}
            className="flex items-center gap-3 rounded-[22px] border border-glass bg-raised py-3 pr-3 pl-3 shadow-float"
          >
            <Badge item={item} />
            <div className="min-w-0 flex-1">
              <div ref={title.ref} data-toast-line className="truncate text-[14px] font-medium text-fg">
                {item.title}
              </div>
              <div className="truncate text-[12.5px] text-muted">
                {item.marked && item.action ? item.action.marked : item.body}
              </div>
            </div>
            {hasButtons && (
              <div className="flex max-w-[60%] shrink-0 items-center gap-1">
                <Buttons item={item} answer={answer} />
              </div>
            )}
          </div>
          {details.length > 0 && (
            <div className="grid grid-rows-[0fr] transition-[grid-template-rows] duration-300 group-hover:grid-rows-[1fr]">
              <div className="min-h-0 overflow-hidden">
                <div
                  data-toast-details
                  className="mx-4 mt-1 rounded-[16px] border border-glass bg-raised px-4 py-2 shadow-pop"
                >
                  {details.map((d, i) => (
                    <div
                      key={i}
                      data-toast-title={wholeTitle && i === 0 ? "" : undefined}
                      className={joinClassNames(
                        "text-[12.5px]",
                        wholeTitle && i === 0 ? "font-medium break-words" : "truncate",
                        i === 0 ? "text-fg" : "text-muted",
                      )}
                    >
                      {d}
                    </div>
                  ))}
                </div>
              </div>
            </div>
          )}
          <button
            type="button"
            aria-label={uiText.common.close}
            data-toast-close
            onClick={(e) => {
              e.stopPropagation();
              answer("close");
            }}
            className="absolute -top-1.5 -left-1.5 grid size-6 scale-75 place-items-center rounded-full border border-glass bg-raised text-muted opacity-0 shadow-pop transition-[opacity,scale] duration-150 group-hover:scale-100 group-hover:opacity-100 hover:text-fg"
          >
            <svg viewBox="0 0 24 24" width={12} height={12} aria-hidden="true">
              <path d="M6 6l12 12M18 6L6 18" stroke="currentColor" strokeWidth={2.2} strokeLinecap="round" />
            </svg>
          </button>
        </div>
      </div>
    </div>
  );
}
