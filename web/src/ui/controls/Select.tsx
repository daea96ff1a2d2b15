import * as Menu from "@radix-ui/react-dropdown-menu";
import { Check, ChevronDown } from "lucide-react";
import { useState, type ReactNode } from "react";
import { joinClassNames } from "../classNames";
import { menuContentClass, menuItemClass } from "../kit/menu";
import { triggerClass } from "./triggerClass";

export interface SelectOption<V extends string | number = string | number> {
  readonly value: V;
  readonly label: ReactNode;
  readonly icon?: ReactNode;
}

export interface SelectProps<V extends string | number> {
  value: V | null | undefined;
  options: readonly SelectOption<V>[];
  onChange(value: V): void;
  className?: string;
  placeholder?: ReactNode;
  /** The trigger's accessible name. */
  label?: string;
}

/** Values are compared as texts, so 5 and "5" are the same option; a choice reports the option's own value. */
export function Select<V extends string | number>({
  value,
  options,
  onChange,
  className,
  placeholder,
  label,
}: SelectProps<V>) {
  const [open, setOpen] = useState(false);
  const chosen =
    value === null || value === undefined ? undefined : options.find((o) => String(o.value) === String(value));
  return (
    <Menu.Root open={open} onOpenChange={setOpen} modal={false}>
      <Menu.Trigger aria-label={label} className={joinClassNames(triggerClass(open), "justify-between", className)}>
        <span className="flex min-w-0 items-center gap-2">
          {chosen ? (
            <>
              {chosen.icon}
              <span className="truncate">{chosen.label}</span>
            </>
          ) : (
            <span className="truncate text-subtle">{placeholder}</span>
          )}
        </span>
        <ChevronDown
          size={14}
          className={joinClassNames("shrink-0 text-muted transition-transform duration-150", open && "rotate-180")}
        />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          align="start"
          sideOffset={6}
          collisionPadding={12}
          className={joinClassNames(
            menuContentClass,
            "scroll min-w-[var(--radix-dropdown-menu-trigger-width)] overflow-y-auto",
            "max-h-[min(320px,var(--radix-dropdown-menu-content-available-height))]",
          )}
        >
          {options.map((o) => (
            <Menu.Item key={String(o.value)} className={menuItemClass} onSelect={() => onChange(o.value)}>
              {o.icon}
              <span className="min-w-0 flex-1 truncate">{o.label}</span>
              {chosen === o && <Check size={14} className="shrink-0 text-lavender-fg" aria-hidden="true" />}
            </Menu.Item>
          ))}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
