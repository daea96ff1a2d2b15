import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { useCallback, useState, type ComponentPropsWithRef, type ReactNode } from "react";
import { uiText } from "../../i18n";
import { joinClassNames } from "../classNames";
import { IconButton } from "./Button";
import { useDialogClosesTooltips } from "./tooltipGate";

export interface ModalProps extends Omit<ComponentPropsWithRef<typeof Dialog.Content>, "title"> {
  open: boolean;
  /** Called with false on Escape, a click on the backdrop and the close button; the owner decides. */
  onOpenChange(open: boolean): void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  /** Panel width in CSS pixels. */
  width?: number;
  footer?: ReactNode;
  hideClose?: boolean;
  /** Keeps the panel's top where it opened while its height changes, so its fields stay under the pointer. */
  keepTop?: boolean;
}

/** The centring wrapper's padding (p-4): the panel's offset in it starts below this. */
const WRAPPER_PAD_PX = 16;

export function Modal({
  open,
  onOpenChange,
  title,
  description,
  children,
  width = 520,
  footer,
  hideClose = false,
  keepTop = false,
  className,
  style,
  ...rest
}: ModalProps) {
  // The top the panel was first centred at; offsetTop leaves out its entrance's transform.
  const [top, setTop] = useState<number | null>(null);
  useDialogClosesTooltips(open);
  const measure = useCallback(
    (el: HTMLDivElement | null) => {
      // Closed, it centres afresh at the next opening.
      if (!el) setTop(null);
      else if (keepTop) setTop((was) => was ?? Math.max(0, el.offsetTop - WRAPPER_PAD_PX));
    },
    [keepTop],
  );
  const pinned = keepTop && top !== null ? top : null;
  const hasDescription = description !== undefined && description !== null && description !== "";
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-overlay backdrop-blur-[2px] animate-fade-in" />
        {/* Centred by a wrapper, so the panel's own transform stays free for its animation. */}
        <div
          className={`pointer-events-none fixed inset-0 z-40 flex justify-center p-4 ${pinned === null ? "items-center" : "items-start"}`}
        >
          <Dialog.Content
            ref={measure}
            className={joinClassNames(
              "pointer-events-auto flex max-h-[86vh] max-w-full flex-col rounded-[16px] border border-glass bg-raised text-fg shadow-float animate-pop-in outline-none",
              className,
            )}
            style={
              pinned === null
                ? { width, ...style }
                : {
                    width,
                    marginTop: pinned,
                    maxHeight: `min(86vh, calc(100vh - ${pinned + 2 * WRAPPER_PAD_PX}px))`,
                    ...style,
                  }
            }
            {...rest}
          >
            <div className="flex items-start gap-3 px-6 pt-5 pb-4">
              <div className="min-w-0 flex-1">
                <Dialog.Title className="text-[18px] font-medium tracking-tight">{title}</Dialog.Title>
                {hasDescription ? (
                  <Dialog.Description className="mt-1 text-[14px] text-muted">{description}</Dialog.Description>
                ) : (
                  <Dialog.Description className="sr-only">{title}</Dialog.Description>
                )}
              </div>
              {!hideClose && (
                <Dialog.Close asChild>
                  <IconButton label={uiText.common.close} size="sm" tip={false} className="-mr-2 -mt-1">
                    <X size={16} />
                  </IconButton>
                </Dialog.Close>
              )}
            </div>
            {children !== undefined && children !== null && children !== false && (
              <div className="scroll min-h-0 flex-1 overflow-y-auto px-6 pb-5">{children}</div>
            )}
            {footer !== undefined && footer !== null && footer !== false && (
              <div className="flex flex-wrap items-center justify-end gap-2 border-t border-line px-6 py-4">
                {footer}
              </div>
            )}
          </Dialog.Content>
        </div>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
