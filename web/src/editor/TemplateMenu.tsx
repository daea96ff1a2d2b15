import * as Menu from "@radix-ui/react-dropdown-menu";
import { LayoutTemplate } from "lucide-react";
import { uiText } from "../i18n/language";
import type { Schedule, Template } from "../model/records";
import { Button } from "../ui/kit/Button";
import { ColorDot } from "../ui/kit/marks";
import { menuContentClass, menuItemClass } from "../ui/kit/menu";

export interface TemplateMenuProps {
  templates: readonly Template[];
  schedules: readonly Schedule[];
  onPick(template: Template): void;
}

export function TemplateMenu({ templates, schedules, onPick }: TemplateMenuProps) {
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger asChild>
        <Button variant="outline" size="sm" className="shrink-0">
          <LayoutTemplate size={14} />
          {uiText.tpl.fromTemplate}
        </Button>
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          align="end"
          sideOffset={6}
          collisionPadding={12}
          className={`${menuContentClass} scroll max-h-[320px] overflow-y-auto`}
        >
          {templates.map((t) => {
            const color = schedules.find((s) => s.id === t.scheduleId)?.color;
            return (
              <Menu.Item key={t.id} className={menuItemClass} onSelect={() => onPick(t)}>
                <ColorDot color={color ?? "var(--c-line)"} />
                <span className="min-w-0 flex-1 truncate">{t.name}</span>
                <span className="text-[12px] text-muted">{uiText.duration(t.durationMin)}</span>
              </Menu.Item>
            );
          })}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
