import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import type { ComponentPropsWithRef, ReactNode } from "react";
import { uiText } from "../../i18n";
import { joinClassNames } from "../classNames";
import { IconButton } from "./Button";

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
}

export function Modal({
  open,
  onOpenChange,
  title,
  description,
  children,
  width = 520,
  footer,
  hideClose = false,
  className,
  style,
  ...rest
}: ModalProps) {
  const hasDescription = description !== undefined && description !== null && description !== "";
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-overlay backdrop-blur-[2px] animate-fade-in" />
        {/* Centred by a wrapper, so the panel's own transform stays free for its animation. */}
        <div className="pointer-events-none fixed inset-0 z-40 flex items-center justify-center p-4">
          <Dialog.Content
            className={joinClassNames(
              "pointer-events-auto flex max-h-[86vh] max-w-full flex-col rounded-[16px] border border-glass bg-raised text-fg shadow-float animate-pop-in outline-none",
              className,
            )}
            style={{ width, ...style }}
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
              <div className="flex items-center justify-end gap-2 border-t border-line px-6 py-4">{footer}</div>
            )}
          </Dialog.Content>
        </div>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
