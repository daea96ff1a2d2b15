import * as RadixTooltip from "@radix-ui/react-tooltip";
import { useEffect, useRef, useState, type ReactElement, type ReactNode } from "react";
import { coveredByDialog, onDialogOpened } from "./tooltipGate";

export type TooltipSide = "top" | "right" | "bottom" | "left";

/** Each window's root sets one up with its own timing. */
export const TooltipProvider = RadixTooltip.Provider;

export interface TooltipProps {
  label: ReactNode;
  side?: TooltipSide;
  /** One element that accepts a ref (the anchor). */
  children: ReactElement;
}

export function Tooltip({ label, side = "bottom", children }: TooltipProps) {
  if (label === null || label === undefined || label === "" || label === false) return children;
  return (
    <Tip label={label} side={side}>
      {children}
    </Tip>
  );
}

function Tip({ label, side, children }: Required<TooltipProps>) {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  useEffect(() => (open ? onDialogOpened(() => setOpen(false)) : undefined), [open]);
  return (
    // A tip whose delay ends after a dialog opened over its trigger stays closed.
    <RadixTooltip.Root open={open} onOpenChange={(next) => setOpen(next && !coveredByDialog(trigger.current))}>
      <RadixTooltip.Trigger ref={trigger} asChild>
        {children}
      </RadixTooltip.Trigger>
      <RadixTooltip.Portal>
        <RadixTooltip.Content
          side={side}
          sideOffset={6}
          collisionPadding={8}
          className="z-50 max-w-[320px] rounded-lg border border-glass bg-raised px-2 py-1 text-[12px] text-fg shadow-pop animate-fade-in select-none"
        >
          {label}
        </RadixTooltip.Content>
      </RadixTooltip.Portal>
    </RadixTooltip.Root>
  );
}
