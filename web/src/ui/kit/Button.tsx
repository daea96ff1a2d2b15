import type { ComponentPropsWithRef, ReactNode } from "react";
import { joinClassNames } from "../classNames";
import { Tooltip, type TooltipSide } from "./Tooltip";

export type ButtonVariant = "primary" | "accent" | "outline" | "ghost" | "danger";
export type ButtonSize = "sm" | "md";

const base =
  "inline-flex items-center justify-center gap-2 rounded-full font-medium whitespace-nowrap " +
  "transition-[color,background-color,border-color,opacity,filter,scale] duration-150 active:scale-[0.97] " +
  "disabled:pointer-events-none disabled:opacity-40";

const variants: Record<ButtonVariant, string> = {
  primary: "bg-fg text-bg hover:opacity-90",
  accent: "bg-lavender text-ink hover:brightness-105",
  outline: "border border-glass text-fg hover:bg-hover",
  ghost: "text-muted hover:bg-hover hover:text-fg",
  danger: "bg-now text-white hover:brightness-110",
};

const sizes: Record<ButtonSize, string> = {
  sm: "h-8 px-[14px] text-[13px]",
  md: "h-9 px-[18px] text-[14px]",
};

export interface ButtonProps extends ComponentPropsWithRef<"button"> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

export function Button({ variant = "outline", size = "md", className, type = "button", ...rest }: ButtonProps) {
  return <button type={type} className={joinClassNames(base, variants[variant], sizes[size], className)} {...rest} />;
}

export interface IconButtonProps extends Omit<ComponentPropsWithRef<"button">, "children"> {
  /** The accessible name; also the tooltip unless `tip` says otherwise. */
  label: string;
  size?: "sm" | "md";
  /** Tooltip text; false for none. */
  tip?: string | false;
  tipSide?: TooltipSide;
  children?: ReactNode;
}

const iconSizes = { sm: "size-7", md: "size-9" } as const;

export function IconButton({
  label,
  size = "md",
  tip,
  tipSide,
  className,
  type = "button",
  children,
  ...rest
}: IconButtonProps) {
  const button = (
    <button
      type={type}
      aria-label={label}
      className={joinClassNames(
        "inline-flex shrink-0 items-center justify-center rounded-full text-muted transition-colors duration-150",
        "hover:bg-hover hover:text-fg active:scale-[0.97] disabled:pointer-events-none disabled:opacity-40",
        iconSizes[size],
        className,
      )}
      {...rest}
    >
      {children}
    </button>
  );
  if (tip === false) return button;
  return (
    <Tooltip label={tip ?? label} side={tipSide}>
      {button}
    </Tooltip>
  );
}
