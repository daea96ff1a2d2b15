import * as RadixTooltip from "@radix-ui/react-tooltip";
import type { ReactElement, ReactNode } from "react";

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
    <RadixTooltip.Root>
      <RadixTooltip.Trigger asChild>{children}</RadixTooltip.Trigger>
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
