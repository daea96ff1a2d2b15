import type { ReactNode } from "react";
import * as Tabs from "@radix-ui/react-tabs";
import { joinClassNames } from "../classNames";
import { SlidingHighlight } from "./SlidingHighlight";

export interface SegmentOption<V extends string | number = string> {
  readonly value: V;
  readonly label: ReactNode;
}

export interface SegmentedControlProps<V extends string | number> {
  value: V;
  options: readonly SegmentOption<V>[];
  onChange(value: V): void;
  className?: string;
  /** Accessible name of the radio group. */
  label?: string;
}

const row = "relative inline-flex items-center rounded-full border border-glass bg-surface p-0.5";

/** A pill row of choices; every click reports, also on the active option. */
export function SegmentedControl<V extends string | number>({
  value,
  options,
  onChange,
  className,
  label,
}: SegmentedControlProps<V>) {
  return (
    <div role="radiogroup" aria-label={label} className={joinClassNames(row, className)}>
      <SlidingHighlight selector='[aria-checked="true"]' value={value} className="rounded-full bg-fg" />
      {options.map((o) => {
        const active = o.value === value;
        return (
          <button
            key={String(o.value)}
            type="button"
            role="radio"
            aria-checked={active}
            onClick={() => onChange(o.value)}
            className={joinClassNames(
              "relative z-10 h-7 rounded-full px-3 text-[13px] whitespace-nowrap transition-colors duration-150",
              active ? "text-bg" : "text-muted hover:text-fg",
            )}
          >
            {o.label}
          </button>
        );
      })}
    </div>
  );
}

export interface TabsListItem {
  readonly value: string;
  readonly label: ReactNode;
}

export interface TabsListProps {
  /** The tabs container's value, so the highlight follows it. */
  value: string;
  items: readonly TabsListItem[];
  className?: string;
}

/** Triggers for the UI primitives' tabs container, which reports the change. */
export function TabsList({ value, items, className }: TabsListProps) {
  return (
    <Tabs.List className={joinClassNames(row, "mb-5", className)}>
      <SlidingHighlight selector='[data-state="active"]' value={value} className="rounded-full bg-fg" />
      {items.map((item) => (
        <Tabs.Trigger
          key={item.value}
          value={item.value}
          className="relative z-10 h-8 rounded-full px-4 text-[13px] whitespace-nowrap text-muted transition-colors duration-150 hover:text-fg data-[state=active]:text-bg"
        >
          {item.label}
        </Tabs.Trigger>
      ))}
    </Tabs.List>
  );
}
