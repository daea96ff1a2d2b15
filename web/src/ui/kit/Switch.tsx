import * as RadixSwitch from "@radix-ui/react-switch";
import type { ComponentPropsWithRef } from "react";
import { joinClassNames } from "../classNames";

export interface SwitchProps extends Omit<
  ComponentPropsWithRef<typeof RadixSwitch.Root>,
  "checked" | "onChange" | "onCheckedChange"
> {
  checked: boolean;
  onChange(checked: boolean): void;
  /** The accessible name. */
  label: string;
}

export function Switch({ checked, onChange, label, className, ...rest }: SwitchProps) {
  return (
    <RadixSwitch.Root
      checked={checked}
      onCheckedChange={onChange}
      aria-label={label}
      className={joinClassNames(
        "relative inline-flex h-5 w-9 shrink-0 items-center rounded-full border border-glass transition-colors duration-150",
        "hover:bg-hover data-[state=checked]:border-mint data-[state=checked]:bg-mint",
        "disabled:pointer-events-none disabled:opacity-40",
        className,
      )}
      {...rest}
    >
      <RadixSwitch.Thumb
        className={
          "absolute left-[3px] size-[14px] rounded-full bg-muted transition-[left,background-color] duration-150 " +
          "data-[state=checked]:left-[18px] data-[state=checked]:bg-ink"
        }
      />
    </RadixSwitch.Root>
  );
}
